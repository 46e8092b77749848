#include "PgCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr double kMemoryFolderRoom = 2.0 * 1024 * 1024 * 1024;

QString run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAll());
}

std::unique_ptr<PgCluster>& instance()
{
    static std::unique_ptr<PgCluster> cluster;
    return cluster;
}

void stopAtExit() { instance().reset(); }

}

PgCluster& PgCluster::shared()
{
    if (!instance()) {
        instance().reset(new PgCluster(Writes::Unsynced));
        std::atexit(stopAtExit);
    }
    return *instance();
}

PgCluster::PgCluster(Writes writes) { start(writes, nullptr); }

PgCluster::PgCluster(Writes writes, const Tls& tls) { start(writes, &tls); }

void PgCluster::start(Writes writes, const Tls* tls)
{
    if (!QFile::exists(kBin + QStringLiteral("initdb")))
        throw std::runtime_error("PostgreSQL 15 is not installed (scripts/deps installs it)");
    // A short folder name: a socket's path may not exceed 107 bytes. A server
    // whose writes need not last goes to memory where there is room: the
    // tests make and remove a database for every cellar, thousands of files.
    struct statvfs memory {};
    const bool inMemory = writes == Writes::Unsynced && statvfs("/dev/shm", &memory) == 0
                          && double(memory.f_bavail) * double(memory.f_frsize) >= kMemoryFolderRoom;
    QByteArray pattern = inMemory ? "/dev/shm/enocell-pg-XXXXXX" : "/tmp/enocell-pg-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for the private server");
    m_root = QString::fromLocal8Bit(pattern);
    m_dataDir = m_root + QStringLiteral("/data");
    m_socketDir = m_root;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody)
            throw std::runtime_error("no user 'nobody' to run the test server as");
        if (chown(pattern.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("cannot give the test server's folder to 'nobody'");
        m_asServerUser = {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                          QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                          QStringLiteral("--")};
    }
    // The watcher first: from here on the folder goes whatever happens.
    startWatcher();
    runAsServer(QStringLiteral("initdb"),
                {QStringLiteral("-D"), m_dataDir, QStringLiteral("-U"), user(), QStringLiteral("--auth=trust"),
                 QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
    QString options = QStringLiteral("-c listen_addresses='' -k %1 -c max_connections=40%2")
                          .arg(m_socketDir, writes == Writes::Durable ? QString() : QStringLiteral(" -c fsync=off"));
    if (tls) {
        // The server reads its key only when it alone may.
        const QString certificate = m_root + QStringLiteral("/server.crt"),
                      key = m_root + QStringLiteral("/server.key");
        QFile hba(m_dataDir + QStringLiteral("/pg_hba.conf"));
        if (!QFile::copy(tls->certificate, certificate) || !QFile::copy(tls->key, key)
            || !QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || !hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write("local all all trust\nhostssl all all 127.0.0.1/32 scram-sha-256\n") < 0)
            throw std::runtime_error("cannot give the test server its certificate");
        hba.close();
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            for (const QString& file : {certificate, key})
                if (!nobody || chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                    throw std::runtime_error("cannot give the test server its certificate");
        }
        m_port = tls->port;
        options = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c max_connections=20 -c fsync=off "
                                 "-c ssl=on -c ssl_cert_file=%3 -c ssl_key_file=%4 "
                                 "-c password_encryption=scram-sha-256")
                      .arg(m_port)
                      .arg(m_socketDir, certificate, key);
    }
    runAsServer(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_dataDir, QStringLiteral("-w"), QStringLiteral("-l"),
                 m_root + QStringLiteral("/server.log"), QStringLiteral("-o"), options, QStringLiteral("start")});
}

PgCluster::~PgCluster() { stop(); }

void PgCluster::runAsServer(const QString& tool, const QStringList& arguments) const
{
    bool ok = false;
    const QString output = m_asServerUser.isEmpty() ? run(kBin + tool, arguments, &ok)
                                                    : run(QStringLiteral("setpriv"),
                                                          m_asServerUser + QStringList{kBin + tool} + arguments, &ok);
    if (!ok)
        throw std::runtime_error((tool + QStringLiteral(" failed: ") + output).toStdString());
}

void PgCluster::startWatcher()
{
    // The shell waits for the end of its standard input, which comes when
    // this process closes the pipe or dies in any way, then stops the server
    // at once and removes its folder.
    // Close-on-exec from the start: a server or tool started meanwhile would
    // keep the pipe open and the watcher waiting.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the test server's watcher");
    QString stop = kBin + QStringLiteral("pg_ctl -D '%1' -m immediate -w stop >/dev/null 2>&1").arg(m_dataDir);
    if (!m_asServerUser.isEmpty())
        stop = QStringLiteral("setpriv ") + m_asServerUser.join(QLatin1Char(' ')) + QLatin1Char(' ') + stop;
    const QByteArray script = QStringLiteral("cat >/dev/null; [ -f '%1/postmaster.pid' ] && %2; rm -rf '%3'")
                                  .arg(m_dataDir, stop, m_root)
                                  .toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group: a Ctrl-C meant for the tests must not stop it
    // before it has stopped the server.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const char* argv[] = {"/bin/sh", "-c", script.constData(), nullptr};
    const int rc = posix_spawn(&m_watcher, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        throw std::runtime_error("cannot start the test server's watcher");
    }
    m_watcherPipe = fds[1];
}

void PgCluster::stop()
{
    if (m_watcherPipe >= 0) {
        ::close(m_watcherPipe);
        m_watcherPipe = -1;
    }
    if (m_watcher > 0) {
        int status = 0;
        while (waitpid(m_watcher, &status, 0) < 0 && errno == EINTR) {
        }
        m_watcher = -1;
    }
}

QString PgCluster::connectionFor(const QString& database) const
{
    const QString port = m_port ? QStringLiteral(" port=%1").arg(m_port) : QString();
    return QStringLiteral("host=%1%2 user=%3 dbname=%4").arg(m_socketDir, port, user(), database);
}

void PgCluster::runClient(const QString& tool, const QStringList& arguments) const
{
    bool ok = false;
    QStringList where{QStringLiteral("-h"), m_socketDir, QStringLiteral("-U"), user()};
    if (m_port)
        where << QStringLiteral("-p") << QString::number(m_port);
    const QString output = run(kBin + tool, where + arguments, &ok);
    if (!ok)
        throw std::runtime_error((tool + QStringLiteral(" failed: ") + output).toStdString());
}

QString PgCluster::createDatabase()
{
    const QString name = QStringLiteral("cellar%1_%2").arg(getpid()).arg(++m_databases);
    return copyDatabase(QStringLiteral("template0"), name);
}

QString PgCluster::copyDatabase(const QString& from, const QString& name)
{
    QStringList options = {QStringLiteral("-T"), from, QStringLiteral("-E"), QStringLiteral("UTF8")};
    // A locale that knows accented letters, as a server's usually does (the
    // cluster's own is C), so that nothing relies on the server's case
    // rules. Every Debian system has this one; a copy keeps its source's.
    if (from == QLatin1String("template0"))
        options << QStringLiteral("--locale=C.UTF-8");
    else
        options << QStringLiteral("--strategy=FILE_COPY"); // the files copied: faster than through the log
    runClient(QStringLiteral("createdb"), options + QStringList{QStringLiteral("--"), name});
    return connectionFor(name);
}

void PgCluster::dropDatabase(const QString& name)
{
    runClient(QStringLiteral("dropdb"), {QStringLiteral("--force"), QStringLiteral("--"), name});
}
