#include "db/CellarCopy.h"

#include "core/Errors.h"
#include "db/DateValue.h"
#include "db/Identifier.h"
#include "db/PgEngine.h"
#include "db/SqliteEngine.h"

#include <QFile>
#include <QHash>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace db {
namespace {

// Owns one SQLite connection for the length of a copy. Closing it also drops a transaction that
// was not committed, which is how a failed copy into the file is undone.
class EmbeddedFile {
public:
    EmbeddedFile(const QString& path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails. It holds the message, so
            // it is read before the close, and it must be closed here because a constructor that
            // throws gets no destructor call.
            const QString detail = QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : "out of memory");
            sqlite3_close(m_handle);
            m_handle = nullptr;
            throw AppError(UserText("[ERR_DB_APERTURA]", "Cannot open the database %1: %2", {path, detail}));
        }
        // Waits up to 5000 ms for a lock that another connection holds on the file before giving
        // up with a busy error.
        sqlite3_busy_timeout(m_handle, 5000);
    }
    ~EmbeddedFile() { sqlite3_close(m_handle); }
    // A copy would close the same handle twice.
    EmbeddedFile(const EmbeddedFile&) = delete;
    EmbeddedFile& operator=(const EmbeddedFile&) = delete;
    sqlite3* handle() const { return m_handle; }
    void run(const QByteArray& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is freed unread: throwEngineError() is given the handle, which keeps the
            // last error itself.
            sqlite3_free(error);
            throwEngineError(m_handle);
        }
    }

private:
    sqlite3* m_handle = nullptr;
};

// The name filter leaves out SQLite's own tables, such as sqlite_sequence, which cannot be made or
// filled like the others.
QStringList embeddedTables(sqlite3* handle)
{
    SqliteStatement st(handle, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

// Only the connection's current schema counts. information_schema.tables lists views too, so a
// database with nothing but a view is not empty for copyToServer().
QStringList serverTables(PgEngine& server)
{
    PgStatement st(server, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                          "WHERE table_schema = current_schema() ORDER BY table_name"));
    QStringList names;
    while (st.step())
        names << st.value(0).toString();
    return names;
}

// A column of a table present on both sides, with the server's spelling and
// type (the embedded engine matches names in any letter case).
struct CopiedColumn {
    QString name;
    QString type; // as DeclaredColumn names it
    bool counter;
};

// Goes through the server's columns and keeps those whose lower-case name is also in the embedded
// table: "Id" there and "ID" here give one entry, "Id". A column on one side only is skipped
// silently, and the result is empty when either side lacks the table.
QList<CopiedColumn> sharedColumns(sqlite3* embedded, PgEngine& server, const QString& table)
{
    SqliteEngine local(embedded);
    QHash<QString, bool> present;
    for (const DeclaredColumn& c : local.columns(table))
        present.insert(c.name.toLower(), true);
    QList<CopiedColumn> shared;
    for (const DeclaredColumn& c : server.columns(table))
        if (present.contains(c.name.toLower()))
            shared.append({c.name, c.type, c.counter});
    return shared;
}

QString columnList(const QList<CopiedColumn>& columns)
{
    QStringList names;
    for (const CopiedColumn& c : columns)
        names << quoted(c.name);
    return names.join(QLatin1Char(','));
}

// Rows are read back in the order of their counter. PostgreSQL has no built-in rowid, so a table
// with no shared counter column must have a real column of that name on the server, or its COPY
// fails.
QString orderOf(const QList<CopiedColumn>& columns)
{
    for (const CopiedColumn& c : columns)
        if (c.counter)
            return quoted(c.name);
    return QStringLiteral("rowid");
}

// One value as COPY's text format writes it.
void appendCopyValue(QByteArray& line, const char* text, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        // A raw tab would end the field and a raw newline the row, while a raw backslash would
        // start an escape. The text C:\new must travel as C:\\new, or the server would read \n as
        // a line break.
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

// The embedded engine stores what its column type suggests but does not
// enforce it: a yes/no of the Windows program may be -1, a date a number.
void appendEmbeddedValue(QByteArray& line, sqlite3_stmt* st, int col, const QString& type)
{
    const int stored = sqlite3_column_type(st, col);
    // NULL is written as a bare \N, without going through appendCopyValue(), which would double
    // the backslash and make it an ordinary text.
    if (stored == SQLITE_NULL) {
        line += "\\N";
        return;
    }
    // Any number but zero is true: -1 and 1 both give t, 0 gives f.
    if (type == QLatin1String("BOOLEAN")) {
        line += sqlite3_column_double(st, col) != 0.0 ? 't' : 'f';
        return;
    }
    if (type == QLatin1String("DATETIME")) {
        // The server's timestamp takes a date alone: a text the program reads
        // as no date (empty, or no date at all) is none there either, rather
        // than a copy that stops at it.
        const double days = stored == SQLITE_TEXT
                                ? storedTextToDays(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                                   sqlite3_column_bytes(st, col))
                                : sqlite3_column_double(st, col);
        const QString text = daysToStored(days);
        line += text.isEmpty() ? QByteArray("\\N") : text.toUtf8();
        return;
    }
    // Seventeen significant digits are enough to read back exactly the same double; 0.1 travels as
    // 0.10000000000000001.
    if (stored == SQLITE_FLOAT) {
        line += QByteArray::number(sqlite3_column_double(st, col), 'g', 17);
        return;
    }
    // Integers take this path as well. The text is fetched before its size, because
    // sqlite3_column_text() may convert the value and the byte count must be that of the converted
    // text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    appendCopyValue(line, text, sqlite3_column_bytes(st, col));
}

qint64 serverCount(PgEngine& server, const QString& table)
{
    PgStatement st(server, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)));
    return st.step() ? st.integer(0) : 0;
}

// The callers go on without checking anything, so they rely on fail() to throw. An empty chunk, as
// for a table without rows, sends nothing.
void sendCopy(PgEngine& server, const QByteArray& data)
{
    if (!data.isEmpty() && PQputCopyData(server.connection(), data.constData(), int(data.size())) != 1)
        server.fail(nullptr);
}

qint64 copyTableToServer(sqlite3* embedded, PgEngine& server, const QString& table)
{
    const QList<CopiedColumn> columns = sharedColumns(embedded, server, table);
    if (columns.isEmpty())
        throw AppError(UserText("[ERR_SERVER_TABELLA_MANCANTE]",
                                "The database server %1 has no table %2 to copy "
                                "the cellar's rows into",
                                {server.serverName(), table}));
    const QString list = columnList(columns);
    const QByteArray copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quoted(table), list).toUtf8();
    PGresult* started = PQexec(server.connection(), copy.constData());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        server.fail(started);
    PQclear(started);
    qint64 count = 0;
    QByteArray chunk;
    sqlite3_stmt* st = nullptr;
    // The same column list serves the COPY and this SELECT, so the fields of each line arrive in
    // the order the server expects.
    const QByteArray select = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(list, quoted(table)).toUtf8();
    if (sqlite3_prepare_v2(embedded, select.constData(), -1, &st, nullptr) != SQLITE_OK)
        throwEngineError(embedded);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                chunk += '\t';
            appendEmbeddedValue(chunk, st, c, columns.at(c).type);
        }
        chunk += '\n';
        ++count;
        // Rows are gathered into pieces of a little over 65536 bytes, which saves a library call
        // for each row and keeps memory bounded however large the table is.
        if (chunk.size() > (1 << 16)) {
            sendCopy(server, chunk);
            chunk.clear();
        }
    }
    sqlite3_finalize(st);
    // The loop ends on an error as well as on the last row; only SQLITE_DONE means that the table
    // was read to its end.
    if (rc != SQLITE_DONE)
        throwEngineError(embedded);
    sendCopy(server, chunk);
    if (PQputCopyEnd(server.connection(), nullptr) != 1)
        server.fail(nullptr);
    // Sending the data proves little: a value the server refuses, or a broken constraint, is
    // reported only in the result of the finished COPY.
    PGresult* done = PQgetResult(server.connection());
    if (PQresultStatus(done) != PGRES_COMMAND_OK)
        server.fail(done);
    PQclear(done);
    // libpq regards the command as over only once PQgetResult() returns null, and the next
    // statement needs the connection free.
    while (PGresult* more = PQgetResult(server.connection()))
        PQclear(more);
    // The next counter the server gives comes after every ID copied.
    for (const CopiedColumn& c : columns)
        if (c.counter)
            server.counterPastIds(table, c.name);
    return count;
}

// How a column's text from the server is bound on the embedded engine.
enum class Bound { Text, Boolean, Real, Integer, Date };

// COPY sends every value as text. Binding by the declared type makes the embedded file hold real
// numbers; types not named here stay text.
Bound boundAs(const QString& type)
{
    if (type == QLatin1String("BOOLEAN"))
        return Bound::Boolean;
    if (type == QLatin1String("DOUBLE"))
        return Bound::Real;
    if (type == QLatin1String("INTEGER") || type == QLatin1String("SMALLINT"))
        return Bound::Integer;
    if (type == QLatin1String("DATETIME"))
        return Bound::Date;
    return Bound::Text;
}

void bindServerValue(sqlite3_stmt* st, int index, const char* text, size_t size, Bound kind)
{
    switch (kind) {
    case Bound::Boolean: sqlite3_bind_int(st, index, size == 1 && *text == 't' ? 1 : 0); return;
    // from_chars() expects a decimal point whatever the locale, as the server writes it. The value
    // stays 0 if nothing can be read.
    case Bound::Real: {
        double value = 0.0;
        std::from_chars(text, text + size, value);
        sqlite3_bind_double(st, index, value);
        return;
    }
    case Bound::Integer: {
        qint64 value = 0;
        std::from_chars(text, text + size, value);
        sqlite3_bind_int64(st, index, value);
        return;
    }
    // For example "2024-03-05 00:00:00" has 19 characters and is cut to the 10 of "2024-03-05",
    // while "2024-03-05 14:30:00" is kept whole.
    case Bound::Date:
        // A day without a time is stored as the embedded engine stores it.
        if (size == 19 && std::memcmp(text + 10, " 00:00:00", 9) == 0)
            size = 10;
        [[fallthrough]];
    // SQLite must take its own copy: the caller frees the line before it runs the statement, and
    // the unescaping buffer is used again for the next field.
    case Bound::Text: sqlite3_bind_text(st, index, text, int(size), SQLITE_TRANSIENT); return;
    }
}

// Binds one line of COPY TO's text format: fields split on tabs, "\N" for
// NULL, backslash escapes undone. A field without a backslash, nearly all
// of them, is bound straight from the line.
void bindCopyLine(sqlite3_stmt* st, const char* line, int size, const std::vector<Bound>& kinds, std::string& buffer)
{
    const char* end = line + size;
    // PQgetCopyData() leaves the row's newline on the line; it is not part of the last field.
    if (end > line && end[-1] == '\n')
        --end;
    const char* at = line;
    const size_t count = kinds.size();
    for (size_t c = 0; c < count; ++c) {
        const int index = int(c) + 1;
        // After the last field `at` stands one past `end`, so a line with too few fields gives
        // NULL for the rest. With `at` equal to `end` there is still one empty field: "a", a tab
        // and nothing more is "a" and an empty text.
        if (at > end) {
            sqlite3_bind_null(st, index);
            continue;
        }
        // The last column takes the rest of the line.
        const char* fieldEnd = c + 1 < count ? static_cast<const char*>(std::memchr(at, '\t', size_t(end - at)))
                                             : nullptr;
        if (!fieldEnd)
            fieldEnd = end;
        const size_t length = size_t(fieldEnd - at);
        // Tested on the raw bytes, before any unescaping: a stored text of backslash and N arrives
        // with its backslash doubled, three characters long, and so is not taken for NULL.
        if (length == 2 && at[0] == '\\' && at[1] == 'N') {
            sqlite3_bind_null(st, index);
        } else if (!std::memchr(at, '\\', length)) {
            bindServerValue(st, index, at, length, kinds[c]);
        } else {
            buffer.clear();
            for (const char* p = at; p < fieldEnd; ++p) {
                // The letters stand for control characters and any other escaped character for
                // itself, so a doubled backslash becomes one.
                if (*p == '\\' && p + 1 < fieldEnd) {
                    const char e = *++p;
                    buffer += e == 't'   ? '\t'
                              : e == 'n' ? '\n'
                              : e == 'r' ? '\r'
                              : e == 'b' ? '\b'
                              : e == 'f' ? '\f'
                              : e == 'v' ? '\v'
                                         : e;
                } else {
                    buffer += *p;
                }
            }
            bindServerValue(st, index, buffer.data(), buffer.size(), kinds[c]);
        }
        at = fieldEnd + 1;
    }
}

// A COPY left half read: the server is asked to stop sending, and what it
// sent meanwhile is read to the end, so that the connection serves again.
void abandonCopyOut(PGconn* conn)
{
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE) {
        if (PGcancel* cancel = PQgetCancel(conn)) {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
            PQfreeCancel(cancel);
        }
        char* rest = nullptr;
        while (PQgetCopyData(conn, &rest, 0) > 0) {
            PQfreemem(rest);
            rest = nullptr;
        }
    }
    while (PGresult* more = PQgetResult(conn))
        PQclear(more);
}

qint64 copyTableFromServer(PgEngine& server, sqlite3* embedded, const QString& table, const std::atomic<bool>* stop)
{
    const QList<CopiedColumn> columns = sharedColumns(embedded, server, table);
    if (columns.isEmpty())
        return 0;
    const QString list = columnList(columns);
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(table), list, marks.join(QLatin1Char(',')))
                                  .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(embedded, insert.constData(), -1, &st, nullptr) != SQLITE_OK)
        throwEngineError(embedded);
    const QByteArray copy = QStringLiteral("COPY (SELECT %1 FROM %2 ORDER BY %3) TO STDOUT")
                                .arg(list, quoted(table), orderOf(columns))
                                .toUtf8();
    PGresult* started = PQexec(server.connection(), copy.constData());
    if (PQresultStatus(started) != PGRES_COPY_OUT) {
        sqlite3_finalize(st);
        server.fail(started);
    }
    PQclear(started);
    qint64 count = 0;
    std::vector<Bound> kinds;
    for (const CopiedColumn& c : columns)
        kinds.push_back(boundAs(c.type));
    std::string buffer;
    char* line = nullptr;
    int size;
    try {
        while ((size = PQgetCopyData(server.connection(), &line, 0)) > 0) {
            if (stop && stop->load(std::memory_order_relaxed))
                throw Abort();
            sqlite3_reset(st);
            bindCopyLine(st, line, size, kinds, buffer);
            PQfreemem(line);
            line = nullptr;
            if (sqlite3_step(st) != SQLITE_DONE)
                throwEngineError(embedded);
            ++count;
        }
        if (size == -2)
            server.fail(nullptr);
        PGresult* done = PQgetResult(server.connection());
        if (PQresultStatus(done) != PGRES_COMMAND_OK)
            server.fail(done);
        PQclear(done);
    } catch (...) {
        PQfreemem(line);
        sqlite3_finalize(st);
        abandonCopyOut(server.connection());
        throw;
    }
    sqlite3_finalize(st);
    return count;
}

}

namespace {

// The rows of each table and their largest ID: a copy that committed holds
// the same as the file it was made from.
QList<QPair<qint64, qint64>> embeddedFigures(sqlite3* embedded, const QStringList& tables)
{
    QList<QPair<qint64, qint64>> figures;
    for (const QString& table : tables) {
        SqliteStatement st(embedded,
                           QStringLiteral("SELECT count(*), coalesce(max(rowid), 0) FROM %1").arg(quoted(table)));
        st.step();
        figures.append({st.integer(0), st.integer(1)});
    }
    return figures;
}

// Whether the server holds a whole copy of the file already, committed by an
// attempt that failed after it (say, while the data directory was made).
bool holdsCopyOf(PgEngine& server, sqlite3* embedded, const QStringList& tables, CopiedRows* copied)
{
    QStringList there = serverTables(server);
    there.removeAll(QStringLiteral("enocell_backup")); // the server's own note
    QStringList expected = tables;
    for (QString& name : there)
        name = name.toLower();
    for (QString& name : expected)
        name = name.toLower();
    there.sort();
    expected.sort();
    if (there != expected)
        return false;
    const QList<QPair<qint64, qint64>> figures = embeddedFigures(embedded, tables);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QList<CopiedColumn> columns = sharedColumns(embedded, server, tables.at(i));
        const QString id = orderOf(columns) == QLatin1String("rowid") ? QStringLiteral("0") : orderOf(columns);
        PgStatement st(server,
                       QStringLiteral("SELECT count(*), coalesce(max(%1), 0) FROM %2").arg(id, quoted(tables.at(i))));
        if (!st.step() || st.integer(0) != figures.at(i).first
            || (id != QLatin1String("0") && st.integer(1) != figures.at(i).second))
            return false;
        copied->append({tables.at(i), figures.at(i).first});
    }
    return true;
}

}

CopiedRows copyToServer(const QString& from, PgEngine& server, const QByteArray& serverSchema)
{
    EmbeddedFile embedded(from, SQLITE_OPEN_READONLY);
    const QStringList tables = embeddedTables(embedded.handle());
    CopiedRows copied;
    if (!serverTables(server).isEmpty()) {
        if (holdsCopyOf(server, embedded.handle(), tables, &copied))
            return copied;
        throw AppError(UserText("[ERR_SERVER_NON_VUOTO]",
                                "The database %1 already holds tables: a cellar is set up "
                                "only in an empty database",
                                {server.serverName()}));
    }
    server.run("BEGIN");
    try {
        server.run(serverSchema.constData());
        for (const QString& table : tables)
            copied.append({table, copyTableToServer(embedded.handle(), server, table)});
        for (const auto& [table, count] : std::as_const(copied)) {
            const qint64 there = serverCount(server, table);
            if (there != count)
                throw AppError(UserText("[ERR_SERVER_CONTEGGIO]",
                                        "The copy of the table %1 on the server %2 has %3 "
                                        "rows instead of %4: nothing was written",
                                        {table, server.serverName(), QString::number(there), QString::number(count)}));
        }
        server.run("COMMIT");
    } catch (...) {
        PQclear(PQexec(server.connection(), "ROLLBACK"));
        throw;
    }
    // The server plans its first statements on the rows' figures, not on
    // guesses for empty tables; a failure here leaves the copy as it is.
    // The cellar's own tables by name: a database-wide ANALYZE warns of
    // every system table a non-superuser may not analyse.
    for (const auto& [table, count] : std::as_const(copied)) {
        try {
            server.run(QStringLiteral("ANALYZE %1").arg(quoted(table)).toUtf8().constData());
        } catch (const AppError&) {
        }
    }
    return copied;
}

CopiedRows copyFromServer(PgEngine& server, const QString& to, const QByteArray& embeddedSchema,
                          const std::atomic<bool>* stop)
{
    EmbeddedFile embedded(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    CopiedRows copied;
    // A page cache that holds the tables being filled, so that nothing is
    // written twice before the commit.
    embedded.run("PRAGMA cache_size = -65536");
    embedded.run("BEGIN;\n" + embeddedSchema);
    // The indexes are built once over all rows, faster than row by row.
    QList<QByteArray> names, indexes;
    {
        SqliteStatement st(
            embedded.handle(),
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        while (st.step()) {
            names << quoted(st.text(0)).toUtf8();
            indexes << st.text(1).toUtf8();
        }
    }
    for (const QByteArray& name : std::as_const(names))
        embedded.run("DROP INDEX " + name);
    // One snapshot for every table: the copy is the cellar as it was at one
    // moment, whatever the other terminals write meanwhile.
    server.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        for (const QString& table : embeddedTables(embedded.handle()))
            copied.append({table, copyTableFromServer(server, embedded.handle(), table, stop)});
        for (const QByteArray& index : std::as_const(indexes))
            embedded.run(index);
        server.run("COMMIT");
        embedded.run("COMMIT");
    } catch (...) {
        PQclear(PQexec(server.connection(), "ROLLBACK"));
        throw;
    }
    return copied;
}

}
