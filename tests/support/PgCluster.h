#pragma once
#include <QString>
#include <QStringList>
#include <sys/types.h>

// A PostgreSQL server of the test program's own: a cluster made with initdb in
// a temporary folder, listening only on a Unix socket there (no TCP), with
// trust for its one user. It is started on first use and stopped when the
// program ends; a watcher process stops it and removes the folder should the
// program crash or be killed. Run as root, the server runs as "nobody", as
// PostgreSQL refuses root.
class PgCluster {
public:
    // The program's cluster, started on the first call. Throws
    // std::runtime_error with the tools' output when it cannot start.
    static PgCluster& shared();

    // A new empty database; returns its connection in libpq's keywords.
    QString createDatabase();
    QString connectionFor(const QString& database) const;
    QString socketDir() const { return m_socketDir; }
    QString user() const { return QStringLiteral("enocell"); }

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

private:
    PgCluster();
    // Runs one of the server's tools as the server's user; throws on failure.
    void runAsServer(const QString& tool, const QStringList& arguments) const;
    void startWatcher();
    void stop();

    QString m_root; // the temporary folder: data/ and the socket
    QString m_dataDir;
    QString m_socketDir;
    QStringList m_asServerUser; // the command prefix that drops root
    int m_watcherPipe = -1;     // its write end; closing it stops the server
    pid_t m_watcher = -1;
    int m_databases = 0;
};
