#include "db/Database.h"

#include "core/Errors.h"
#include "core/FileSystem.h"
#include "core/RegularFile.h"
#include "core/SafeWrite.h"
#include "db/Collation.h"
#include "db/LockFile.h"
#include "db/PgEngine.h"
#include "db/SqliteEngine.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace db {
namespace {

UserText cannotOpen(const QString& path, const UserText& reason)
{
    return UserText("[ERR_DB_APERTURA]", "Cannot open the database %1: %2", {path, reason});
}

constexpr int kBusyTimeoutMs = 5000;

QString uriFor(const QString& path, const char* mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=%1").arg(QLatin1String(mode)));
    return url.toString(QUrl::FullyEncoded);
}

// A commit deletes its rollback journal; unless the folder is synced after
// that, a power cut can bring the journal back, and the next opening rolls
// the committed transaction back with it.
void keepCommitsThroughPowerCuts(sqlite3* handle)
{
    sqlite3_exec(handle, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
}

// A private raw connection for the housekeeping operations, which run while
// the program's own connection is closed.
class RawConnection {
public:
    explicit RawConnection(const QString& path)
    {
        const QByteArray uri = uriFor(path, "rw").toUtf8();
        const int rc = sqlite3_open_v2(uri.constData(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(rc));
            sqlite3_close(m_handle);
            throw AppError(cannotOpen(path, fileAccessFailure(message)));
        }
        sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
        registerCollation(m_handle);
        keepCommitsThroughPowerCuts(m_handle);
    }
    ~RawConnection() { sqlite3_close(m_handle); }
    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

UserText engineMessage(const QString& path, const AppError& e)
{
    return UserText("[ERR_DB_INUTILIZZABILE]", "The database %1 cannot be used: %2", {path, e.text()});
}

// A file that nobody may write was marked read-only on purpose; it is refused
// even where the system would let us write it anyway, as it lets root.
void requireWritable(const QString& path)
{
    const QFileInfo info(path);
    if (!(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)) || !info.isWritable())
        throw AppError(UserText("[ERR_DB_FILE_SOLA_LETTURA]", "the file is read-only"));
}

// SQLite reads a file that ends inside its header or its last page as if the
// bytes missing were zeros, so a file cut short there would pass for whole.
// The length is compared while a read lock keeps writers out of the file.
void requireWholeFile(sqlite3* handle, const QString& path)
{
    {
        Statement mode(handle, QStringLiteral("PRAGMA journal_mode"));
        if (mode.step() && mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            return; // pages may still be in the write-ahead log
    }
    Statement(handle, QStringLiteral("BEGIN")).exec();
    qint64 pages = 0, pageSize = 0, size = 0;
    try {
        Statement count(handle, QStringLiteral("PRAGMA page_count"));
        pages = count.step() ? count.integer(0) : 0;
        Statement bytes(handle, QStringLiteral("PRAGMA page_size"));
        pageSize = bytes.step() ? bytes.integer(0) : 0;
        size = QFileInfo(path).size();
    } catch (...) {
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    Statement(handle, QStringLiteral("COMMIT")).exec();
    if (size < pages * pageSize)
        throw AppError(UserText("[ERR_DB_TRONCATO]", "the file is damaged: it was cut short (%1 bytes of %2)",
                                {QString::number(size), QString::number(pages * pageSize)}));
}

qint64 pragmaNumber(sqlite3* handle, const char* pragma)
{
    Statement st(handle, QLatin1String(pragma));
    return st.step() ? st.integer(0) : 0;
}

// The free pages are what a compaction gives back; a few are left alone,
// as the next writes take them anyway, and copying a large cellar costs its
// user seconds at every start.
bool worthCompacting(sqlite3* handle)
{
    const qint64 pageSize = pragmaNumber(handle, "PRAGMA page_size");
    const qint64 pages = pragmaNumber(handle, "PRAGMA page_count");
    const qint64 freeBytes = pragmaNumber(handle, "PRAGMA freelist_count") * pageSize;
    constexpr qint64 kAlwaysWorthIt = 1 << 20;
    return freeBytes > 0 && freeBytes >= std::min(kAlwaysWorthIt, std::max(pageSize, pages * pageSize / 20));
}

void checkTables(Engine& engine, const QList<RequiredTable>& required)
{
    for (const RequiredTable& table : required) {
        QStringList present;
        for (const DeclaredColumn& c : engine.columns(table.name))
            present << c.name.toLower();
        if (present.isEmpty())
            throw AppError(
                UserText("[ERR_DB_SENZA_TABELLA]", "it is not an Enocell cellar (it has no table %1)", {table.name}));
        for (const QString& column : table.columns)
            if (!present.contains(column.toLower()))
                throw AppError(UserText("[ERR_DB_SENZA_COLONNA]",
                                        "it is not an Enocell cellar (its table %1 has no "
                                        "column %2)",
                                        {table.name, column}));
    }
}

}

Database::Database(QObject* parent) : QObject(parent) {}

Database::~Database() { close(); }

void Database::setFileName(const QString& path)
{
    if (isOpen())
        throw programFault(QStringLiteral("the database file cannot change while it is open"));
    m_fileName = path;
}

Engine& Database::engine() const
{
    if (!m_engine)
        throw programFault(QStringLiteral("the database is not open"));
    return *m_engine;
}

sqlite3* Database::handle() const
{
    if (!m_handle)
        throw programFault(m_onServer ? QStringLiteral("the cellar is on a server, not in a file")
                                      : QStringLiteral("the database is not open"));
    return m_handle;
}

QString Database::lockFileFor(const QString& databasePath)
{
    QFileInfo info(databasePath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ldb"));
}

void Database::requireDatabaseFile(const QString& path)
{
    QFileInfo info(path);
    const RegularFile::Kind kind = RegularFile::kindOf(path);
    if (kind == RegularFile::Kind::LinkLoop || kind == RegularFile::Kind::Special)
        throw RegularFile::refusal(path, kind);
    if (!info.exists())
        throw AppError(UserText("[ERR_DB_NON_TROVATO]", "Could not find file '%1'", {path}));
    if (!info.isFile())
        throw AppError(UserText("[ERR_DB_NON_FILE]", "'%1' is not a database file", {path}));
    if (info.size() == 0)
        throw AppError(UserText("[ERR_DB_VUOTO]", "'%1' is not a database file: it is empty", {path}));
    if (!info.isReadable())
        throw AppError(UserText("[ERR_DB_ILLEGGIBILE]", "The database file '%1' cannot be read", {path}));
}

QString Database::serverFileFor(const QString& databasePath)
{
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("enocell.server"));
}

QString Database::readServerFile(const QString& path)
{
    QFile file;
    RegularFile::Kind kind = RegularFile::Kind::Regular;
    if (!RegularFile::open(file, path, &kind) && kind != RegularFile::Kind::Unreadable)
        throw RegularFile::refusal(path, kind);
    if (!file.isOpen())
        throw AppError(UserText("[ERR_SERVER_FILE_ILLEGGIBILE]", "The connection file %1 cannot be read: %2",
                                {path, QString::fromLocal8Bit(std::strerror(errno))}));
    // Lines starting with "#" are notes; the rest is one connection.
    QStringList parts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
            parts << text;
    }
    if (parts.isEmpty())
        throw AppError(UserText("[ERR_SERVER_FILE_VUOTO]", "The connection file %1 names no database server", {path}));
    return parts.join(QLatin1Char(' '));
}

QString Database::location() const { return m_onServer ? m_serverName : m_fileName; }

namespace {

UserText noCellarOnServer(const QString& server, const UserText& reason)
{
    return UserText("[ERR_SERVER_SENZA_CANTINA]", "The database server %1 holds no Enocell cellar: %2",
                    {server, reason});
}

std::unique_ptr<PgEngine> connectToCellar(const QString& connection, const QList<RequiredTable>& required)
{
    auto engine = std::make_unique<PgEngine>(connection);
    if (required.isEmpty()) {
        PgStatement any(*engine, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                "WHERE table_schema = current_schema()"));
        if (!any.step() || any.integer(0) == 0)
            throw AppError(noCellarOnServer(engine->serverName(),
                                            UserText("[ERR_SERVER_SENZA_TABELLE]", "its database has no tables")));
    }
    try {
        checkTables(*engine, required);
    } catch (const AppError& e) {
        throw AppError(noCellarOnServer(engine->serverName(), e.text()));
    }
    return engine;
}

}

void Database::checkServer(const QString& serverFile, const QList<RequiredTable>& required)
{
    connectToCellar(Database::readServerFile(serverFile), required);
}

void Database::checkServerConnection(const QString& connection, const QList<RequiredTable>& required)
{
    connectToCellar(connection, required);
}

void Database::open()
{
    if (isOpen())
        return;
    const QString serverFile = serverFileFor(m_fileName);
    if (QFileInfo::exists(serverFile)) {
        auto engine = connectToCellar(readServerFile(serverFile), {});
        m_serverName = engine->serverName();
        m_engine = std::move(engine);
        m_onServer = true;
        ++m_openings;
        watchNotices();
        return;
    }
    requireDatabaseFile(m_fileName);
    auto lock = std::make_unique<LockFile>(lockFileFor(m_fileName));
    try {
        requireWritable(m_fileName);
        lock->acquire();
    } catch (const AppError& e) {
        throw AppError(cannotOpen(m_fileName, e.text()));
    }

    m_connectionName = QStringLiteral("enocell-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        conn.setDatabaseName(uriFor(m_fileName, "rw"));
        conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        bool ok = conn.open();
        sqlite3* raw = nullptr;
        if (ok) {
            QVariant v = conn.driver()->handle();
            if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
                raw = *static_cast<sqlite3* const*>(v.constData());
        }
        UserText failure;
        if (!ok)
            failure = fileAccessFailure(conn.lastError().text());
        else if (!raw)
            failure = programFault(QStringLiteral("the SQLite driver gave no connection handle")).text();
        if (failure.isEmpty()) {
            try {
                registerCollation(raw);
                keepCommitsThroughPowerCuts(raw);
                // Reading the schema fails at once for a file that is not a database.
                Statement(raw, QStringLiteral("PRAGMA schema_version")).exec();
                if (sqlite3_db_readonly(raw, "main") == 1)
                    failure = UserText("[ERR_DB_CARTELLA_SOLA_LETTURA]", "the file or its folder is read-only");
                else
                    requireWholeFile(raw, m_fileName);
                if (failure.isEmpty())
                    reindexWhenOrderChanged(raw);
            } catch (const AppError& e) {
                failure = e.text();
            }
        }
        if (!failure.isEmpty()) {
            conn.close();
            conn = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw AppError(cannotOpen(m_fileName, failure));
        }
        m_handle = raw;
        m_engine = std::make_unique<SqliteEngine>(raw);
    }
    ++m_openings;
    m_lock = lock.release();
}

void Database::close()
{
    delete m_noticeWatch;
    m_noticeWatch = nullptr;
    m_heldChanges.clear();
    if (m_engine)
        m_engine->noticesWaiting = nullptr;
    if (m_engine && m_onServer) {
        while (m_depth > 0)
            rollback();
        m_engine.reset();
        m_onServer = false;
    }
    if (m_engine) {
        while (m_depth > 0)
            rollback();
        m_engine.reset();
        m_handle = nullptr;
        {
            QSqlDatabase conn = QSqlDatabase::database(m_connectionName, false);
            conn.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    delete m_lock;
    m_lock = nullptr;
}

int Database::execute(const QString& sql, const QVariantList& values)
{
    Statement st(*this, sql);
    st.bindAll(values);
    st.exec();
    return st.changes();
}

void Database::watchNotices()
{
    m_engine->noticesWaiting = [this] { queueNotices(); };
    const int socket = m_engine->noticeSocket();
    if (m_noticeWatch && m_noticeWatch->socket() == socket)
        return;
    if (m_noticeWatch) {
        // Perhaps called from its own signal.
        m_noticeWatch->setEnabled(false);
        m_noticeWatch->deleteLater();
        m_noticeWatch = nullptr;
    }
    // Without a connection (the server went away) nothing is heard until a
    // statement makes one anew, which calls noticesWaiting.
    if (socket < 0)
        return;
    m_noticeWatch = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_noticeWatch, &QSocketNotifier::activated, this, &Database::tellOthersChanges);
}

void Database::queueNotices()
{
    if (m_noticesQueued)
        return;
    m_noticesQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_noticesQueued = false;
            tellOthersChanges();
        },
        Qt::QueuedConnection);
}

void Database::tellOthersChanges()
{
    if (!m_engine)
        return;
    // Read off the socket even inside a transaction, or it would stay
    // readable and the loop would come back at once.
    for (const QString& table : m_engine->takeOthersChanges())
        if (!m_heldChanges.contains(table))
            m_heldChanges << table;
    watchNotices();
    if (m_depth > 0)
        return; // told when the transaction ends
    const QStringList changed = std::exchange(m_heldChanges, {});
    for (const QString& table : changed)
        emit othersChanged(table);
}

void Database::noteWrite(const QString& table) { ++m_writes[table.toLower()]; }

quint64 Database::changeStamp(const QString& table) const
{
    if (!m_engine)
        return 0;
    const quint64 others = m_engine->othersCommits();
    return (m_openings << 56) ^ ((others << 32) + m_writes.value(table.toLower()));
}

void Database::begin()
{
    // The outermost level takes the write lock at once, waiting for another
    // writer up to the busy timeout; inner levels are savepoints.
    execute(m_depth == 0 ? engine().beginSql() : QStringLiteral("SAVEPOINT nested"));
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0)
        return;
    execute(m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE nested"));
    --m_depth;
    if (m_depth == 0 && !m_heldChanges.isEmpty())
        queueNotices();
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    try {
        if (m_depth == 1)
            execute(QStringLiteral("ROLLBACK"));
        else {
            execute(QStringLiteral("ROLLBACK TO nested"));
            execute(QStringLiteral("RELEASE nested"));
        }
    } catch (const AppError&) {
        // SQLite may already have rolled the transaction back itself.
    }
    --m_depth;
    for (auto it = m_writes.begin(); it != m_writes.end(); ++it)
        ++it.value();
    if (m_depth == 0 && !m_heldChanges.isEmpty())
        queueNotices();
    emit rolledBack();
}

void Database::checkIntegrity(const QString& path, const QList<RequiredTable>& required)
{
    requireDatabaseFile(path);
    try {
        requireWritable(path); // a repair may have to write
        RawConnection conn(path);
        requireWholeFile(conn.handle(), path);
        // A sound file of some other program would pass the check below and
        // be taken for the cellar.
        SqliteEngine engine(conn.handle());
        checkTables(engine, required);
        // The check looks every row up in each of its table's indexes, all
        // over the file: with the connection's usual small page cache the
        // same pages are read again and again, and a journal of a million
        // rows takes twice as long. A larger cache (up to 64 MiB, taken only
        // as used) for the check's own connection.
        Statement(conn.handle(), QStringLiteral("PRAGMA cache_size = -65536")).exec();
        Statement st(conn.handle(), QStringLiteral("PRAGMA integrity_check"));
        QStringList problems;
        while (st.step()) {
            const QString line = st.text(0);
            if (line != QLatin1String("ok"))
                problems << line;
        }
        if (!problems.isEmpty())
            throw AppError(UserText("[ERR_DB_DANNEGGIATO_DETTAGLIO]", "the file is damaged (%1)",
                                    {problems.mid(0, 3).join(QStringLiteral("; "))}));
    } catch (const AppError& e) {
        throw AppError(engineMessage(path, e));
    }
}

Database::ExclusiveUse::ExclusiveUse(const QString& databasePath)
    : m_lock(std::make_unique<LockFile>(lockFileFor(databasePath)))
{
    try {
        m_held = m_lock->acquireAlone();
    } catch (const AppError& e) {
        throw AppError(engineMessage(databasePath, e));
    }
}

Database::ExclusiveUse::~ExclusiveUse() = default;

bool Database::compact(const QString& path)
{
    requireDatabaseFile(path);
    // Whoever has the file open would go on writing to the file that the
    // compacted copy replaces, and every later change of theirs would be
    // lost: the compaction holds the lock file alone, or does not run.
    try {
        requireWritable(path); // replaced by its compacted copy
    } catch (const AppError& e) {
        throw AppError(engineMessage(path, e));
    }
    const ExclusiveUse alone(path);
    if (!alone.held())
        return false;
    compact(path, alone);
    return true;
}

QString Database::compactionFileFor(const QString& path)
{
    const QFileInfo info(path);
    return (info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath()) + QStringLiteral(".compacting");
}

UserText Database::compact(const QString& path, const ExclusiveUse& held)
{
    Q_ASSERT(held.held());
    Q_UNUSED(held);
    requireDatabaseFile(path);
    try {
        requireWritable(path);
    } catch (const AppError& e) {
        throw AppError(engineMessage(path, e));
    }
    FileSystem& fs = FileSystem::current();
    // A link is followed: renaming the copy over the link itself would leave
    // the real file behind, unchanged from then on, and the cellar forked.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    const QString temp = compactionFileFor(path);
    struct stat status {};
    const bool hardLinked = ::stat(QFile::encodeName(target).constData(), &status) == 0 && status.st_nlink > 1;
    try {
        {
            RawConnection conn(path);
            if (!worthCompacting(conn.handle()))
                return {};
            // A file with other names keeps its inode, or the other names
            // would keep the old contents: compacted in place, through the
            // rollback journal, which is as safe against a crash.
            if (hardLinked) {
                Statement(conn.handle(), QStringLiteral("VACUUM")).exec();
                return {};
            }
            if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
                return UserText("[ERR_DB_LINK_NON_COMPATTATO]",
                                "The database %1 was not compacted: it is a link to %2, and its folder %3 "
                                "cannot take the compacted copy.",
                                {path, target, folder});
            if (QFileInfo::exists(temp) && !fs.remove(temp))
                throw AppError(UserText("[ERR_DB_FILE_TEMPORANEO]", "the temporary file %1 is in the way", {temp}));
            Statement st(conn.handle(), QStringLiteral("VACUUM INTO ?"));
            st.bind(1, temp);
            st.exec();
        }
        {
            RawConnection copy(temp);
            Statement st(copy.handle(), QStringLiteral("PRAGMA quick_check"));
            if (!st.step() || st.text(0) != QLatin1String("ok"))
                throw AppError(UserText("[ERR_DB_COPIA_DIFETTOSA]", "the compacted copy failed its check"));
        }
        // The copy's bytes reach the disk before its new name does, and the
        // name before anything else is written.
        if (!keepPermissions(target, temp) || !fs.sync(temp))
            throw AppError(
                UserText("[ERR_DB_COPIA_NON_SCRITTA]", "the compacted copy could not be written to the disk"));
        if (!fs.rename(temp, target))
            throw AppError(UserText("[ERR_DB_COPIA_NON_SPOSTATA]", "the compacted copy could not be moved into place"));
        fs.syncFolder(folder);
    } catch (const AppError& e) {
        if (QFileInfo::exists(temp))
            fs.remove(temp);
        throw AppError(engineMessage(path, e));
    }
    return {};
}

LargeWrite::LargeWrite(Database& db) : m_db(db) { m_db.engine().largeWrite(true); }

LargeWrite::~LargeWrite()
{
    try {
        if (m_db.isOpen())
            m_db.engine().largeWrite(false);
    } catch (...) {
        // Only the cache's size is at stake.
    }
}

}
