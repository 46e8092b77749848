#pragma once
#include <QString>

namespace db {

// The ".ldb" file that says the database is in use. Every process holding the
// database keeps a shared lock on it; the one that can take the exclusive lock
// when it leaves is the last and removes the file. A file left by a crashed
// process stays until the next clean close.
class LockFile {
public:
    explicit LockFile(QString path);
    ~LockFile();
    // Throws AppError when the file cannot be made or locked, its message
    // saying so of "its lock file" (the database's).
    void acquire();
    // Takes the file for this user alone, for a step that nobody may have the
    // database open during; false at once when somebody holds it. Users
    // acquiring it meanwhile wait until it is released.
    bool acquireAlone();
    void release();

private:
    bool take(short type, bool wait);

    QString m_path;
    int m_fd = -1;
};

}
