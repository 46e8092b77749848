#pragma once
#include "core/UserText.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class QSocketNotifier;
struct sqlite3;

namespace db {

class Engine;
class LockFile;

// A table a database must have, with at least these columns.
struct RequiredTable {
    QString name;
    QStringList columns;
};

// The one connection to the cellar database. The file is opened shared for
// reading and writing; while it is open a lock file with the database's name
// and the extension ".ldb" exists beside it, and the last process to close
// the database removes it.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setFileName(const QString& path); // only while closed
    QString fileName() const { return m_fileName; }

    // Opens the cellar: the server named by the connection file beside the
    // database when there is one (serverFileFor), else the file itself.
    void open();
    void close();
    // The connection file that puts the cellar on a server: "enocell.server"
    // beside the database file, holding a libpq connection (a URI or
    // keywords). Its password stays in ~/.pgpass or the environment.
    static QString serverFileFor(const QString& databasePath);
    // The connection the file names; throws a clear message when it cannot
    // be read or names nothing.
    static QString readServerFile(const QString& path);
    bool onServer() const { return m_onServer; }
    // Where the cellar is, as messages name it: the file, or the server
    // (never with its password).
    QString location() const;
    bool isOpen() const { return m_engine != nullptr; }
    // The connection, for the data layer's statements.
    Engine& engine() const;
    // The embedded engine's own connection, for what only it can do (copying
    // the file, its pragmas); throws on any other engine.
    sqlite3* handle() const;

    // Runs one statement with bound values; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& values = {});
    // Tells the tables over `table` that its rows changed outside them.
    void noteWrite(const QString& table);
    // Changes whenever this connection wrote `table`, another process
    // committed anything, or the database was opened again; tables and lists
    // compare it to decide whether to re-read.
    quint64 changeStamp(const QString& table) const;

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    static QString lockFileFor(const QString& databasePath);
    // The server's counterpart of checkIntegrity: throws one clear message
    // naming the server when it cannot be reached, refuses the login or holds
    // no cellar with these tables.
    static void checkServer(const QString& serverFile, const QList<RequiredTable>& required);
    // The same for a connection given as its text.
    static void checkServerConnection(const QString& connection, const QList<RequiredTable>& required);
    // The integrity check; throws the engine's message for a damaged file and
    // leaves it untouched. Opening it for the check also rolls back a crashed
    // writer's unfinished transaction, so the file is consistent afterwards.
    // With `required`, a file without those tables and columns is refused too.
    static void checkIntegrity(const QString& path, const QList<RequiredTable>& required = {});
    // Writes a compacted copy beside the file and renames it over the file only
    // once it is complete and checked, so the database is never missing. Does
    // nothing and returns false while anybody has the database open; those
    // opening it meanwhile wait for the compaction to end.
    static bool compact(const QString& path);
    class ExclusiveUse;
    // The same under the caller's own exclusive use of the database. A file
    // with few free pages is left as it is. A symbolic link is followed and
    // its target compacted beside it; a file with several hard links is
    // compacted in place. Returns why it was not compacted when the user
    // should know (a link into a folder that cannot take the copy), else "".
    static UserText compact(const QString& path, const ExclusiveUse& held);
    // The temporary file a compaction of `path` writes (beside a link's target).
    static QString compactionFileFor(const QString& path);
    // Throws unless `path` names a non-empty regular file.
    static void requireDatabaseFile(const QString& path);

signals:
    // A transaction was rolled back: rows the tables hold may be stale.
    void rolledBack();
    // Another terminal committed a change to `table` (empty: to any table,
    // as when the connection was made anew). Told from the event loop as
    // the server's notice arrives, never inside a transaction of this
    // connection; windows that show the table read it again.
    void othersChanged(const QString& table);

public:
    // Whether a notice of othersChanged is about `table`.
    static bool concerns(const QString& notice, const QString& table)
    {
        return notice.isEmpty() || notice.compare(table, Qt::CaseInsensitive) == 0;
    }

private:
    void watchNotices();
    void queueNotices();
    void tellOthersChanges();

    QString m_fileName;
    QString m_connectionName;
    sqlite3* m_handle = nullptr;
    std::unique_ptr<Engine> m_engine;
    LockFile* m_lock = nullptr;
    bool m_onServer = false;
    QString m_serverName;
    int m_depth = 0;
    quint64 m_openings = 0;
    QHash<QString, quint64> m_writes;
    QSocketNotifier* m_noticeWatch = nullptr;
    QStringList m_heldChanges; // heard inside a transaction
    bool m_noticesQueued = false;
};

// The database for this process alone while this lives: its lock file taken
// exclusively, so nobody opens it meanwhile (they wait). held() is false at
// once when somebody has it open.
class Database::ExclusiveUse {
public:
    explicit ExclusiveUse(const QString& databasePath);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;
    bool held() const { return m_held; }

private:
    std::unique_ptr<LockFile> m_lock;
    bool m_held = false;
};

// A write over many rows while this lives: the engine prepares for it.
class LargeWrite {
public:
    explicit LargeWrite(Database& db);
    ~LargeWrite();
    LargeWrite(const LargeWrite&) = delete;
    LargeWrite& operator=(const LargeWrite&) = delete;

private:
    Database& m_db;
};

// Commits on commit(); rolls back when it goes out of scope before that.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

}
