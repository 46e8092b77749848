#pragma once
#include <QString>

// A data directory being made. One that does not exist yet is made in a
// folder of its own beside it, which takes its name in one step once every
// file is there: a failure or a kill never leaves a half-made data directory,
// nor an empty folder, under the name. One that exists already (a folder the
// person made, the old templates put in it) is filled where it is, the
// database last, so that what a kill leaves is completed by the next try.
class PendingDataDirectory {
public:
    // Throws cannotCreateFolder when the folder cannot be made.
    explicit PendingDataDirectory(const QString& dir);
    // Removes the folder beside it, with what it holds, unless finished.
    ~PendingDataDirectory();
    PendingDataDirectory(const PendingDataDirectory&) = delete;
    PendingDataDirectory& operator=(const PendingDataDirectory&) = delete;

    // Where the files go now.
    const QString& path() const { return m_work; }
    // A file of the data directory as it goes now.
    QString filePath(const QString& name) const;
    // Gives the folder its name. Throws AppError when something took the
    // name meanwhile, or the rename fails; the folder beside it goes then.
    void finish();

private:
    QString m_dir;
    QString m_work;
    bool m_inPlace = false;
    bool m_finished = false;
};
