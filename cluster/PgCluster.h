#pragma once
#include <QString>
#include <QStringList>
#include <sys/types.h>

// A PostgreSQL server of the program's own: a cluster made with initdb in a
// temporary folder, listening only on a Unix socket there (no TCP), with trust
// for its one user. It is stopped when the object goes; a watcher process
// stops it and removes the folder should the program crash or be killed. Run
// as root, the server runs as "nobody", as PostgreSQL refuses root.
class PgCluster {
public:
    enum class Writes {
        Unsynced, // nothing waits for the disk: tests run faster, and lose nothing they keep
        Durable,  // every commit on the disk, as on a real server
    };

    // The test program's cluster, started on the first call and stopped when
    // the program ends. Throws std::runtime_error with the tools' output when
    // it cannot start.
    static PgCluster& shared();
    // A cluster of the caller's own, started at once; throws as shared().
    explicit PgCluster(Writes writes);
    // Listening also on 127.0.0.1:port, for TLS connections only, with the
    // certificate and key given (copied for the server), each login there
    // checked by its scram-sha-256 password.
    struct Tls {
        int port;
        QString certificate;
        QString key;
    };
    PgCluster(Writes writes, const Tls& tls);

    // A new empty database; returns its connection in libpq's keywords.
    QString createDatabase();
    // A new database `name` holding a copy of the database `from` (which
    // nobody may be connected to); returns its connection.
    QString copyDatabase(const QString& from, const QString& name);
    void dropDatabase(const QString& name);
    QString connectionFor(const QString& database) const;
    QString socketDir() const { return m_socketDir; }
    QString user() const { return QStringLiteral("enocell"); }

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

private:
    void start(Writes writes, const Tls* tls);
    // Runs one of the server's tools as the server's user; throws on failure.
    void runAsServer(const QString& tool, const QStringList& arguments) const;
    // Runs one of the client tools on this cluster; throws on failure.
    void runClient(const QString& tool, const QStringList& arguments) const;
    void startWatcher();
    void stop();

    QString m_root; // the temporary folder: data/ and the socket
    QString m_dataDir;
    QString m_socketDir;
    QStringList m_asServerUser; // the command prefix that drops root
    int m_watcherPipe = -1;     // its write end; closing it stops the server
    pid_t m_watcher = -1;
    int m_databases = 0;
    int m_port = 0; // 0: the default
};
