#include "db/SqliteEngine.h"

#include "core/Errors.h"
#include "db/Statement.h"

#include <sqlite3.h>

namespace db {

namespace {

// What the engine's failure means to the user. The engine's own text names
// its tables and columns and is in English: it is kept only as the detail of
// a failure that no wording here covers.
UserText engineMessage(sqlite3* handle, int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // The engine's "database is locked" tells the user neither who holds
        // it nor what became of the operation.
        return UserText("[ERR_DB_OCCUPATO]", "Another user is writing to the database and has kept it locked longer "
                                             "than Enocell waits for it: this operation was not carried out. Try again "
                                             "in a moment");
    case SQLITE_FULL:
        return UserText("[ERR_DB_DISCO_PIENO]", "The disk is full: this operation was not carried out. Make room on "
                                                "the disk and try again");
    case SQLITE_READONLY:
        return UserText("[ERR_DB_SOLA_LETTURA]", "the file is read-only: this operation was not carried out");
    case SQLITE_CORRUPT: return UserText("[ERR_DB_DANNEGGIATO]", "the file is damaged");
    case SQLITE_NOTADB: return UserText("[ERR_DB_NON_DATABASE]", "the file is not a database");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return fileAccessFailure(QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code)));
    case SQLITE_NOMEM:
        return UserText("[ERR_MEMORIA]", "There is not enough memory for this operation: it was not carried out");
    default:
        return UserText("[ERR_DB_MOTORE]", "the database engine refused this operation (%1)",
                        {QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code))});
    }
}

}

void throwEngineError(sqlite3* handle)
{
    throw AppError(engineMessage(handle, handle ? sqlite3_extended_errcode(handle) : SQLITE_MISUSE));
}

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql) : m_handle(handle)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        throwEngineError(handle);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, index, value.toDouble()); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short: rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong()); break;
        case QMetaType::Bool: rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0); break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throwEngineError(m_handle);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    UserText message = engineMessage(m_handle, rc);
    sqlite3_reset(m_stmt);
    throw AppError(std::move(message));
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString SqliteStatement::columnName(int col) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, col)); }

bool SqliteStatement::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

bool SqliteStatement::isText(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_TEXT; }

QVariant SqliteStatement::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, col));
    default: return QVariant(text(col));
    }
}

QString SqliteStatement::text(int col) const
{
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

std::pair<const char*, int> SqliteStatement::rawText(int col) const
{
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return {p ? p : "", p ? sqlite3_column_bytes(m_stmt, col) : 0};
}

double SqliteStatement::real(int col) const { return sqlite3_column_double(m_stmt, col); }

qint64 SqliteStatement::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }

int SqliteStatement::changes() const { return sqlite3_changes(m_handle); }

qint64 SqliteStatement::insertedId() const { return sqlite3_last_insert_rowid(m_handle); }

std::unique_ptr<EngineStatement> SqliteEngine::prepare(const QString& sql)
{
    return std::make_unique<SqliteStatement>(m_handle, sql);
}

QList<DeclaredColumn> SqliteEngine::columns(const QString& table)
{
    SqliteStatement st(m_handle, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    st.bind(1, table);
    QList<DeclaredColumn> result;
    while (st.step())
        result.append({st.text(0), st.text(1), st.integer(2) != 0});
    return result;
}

quint64 SqliteEngine::othersCommits()
{
    // data_version moves only when another connection commits.
    SqliteStatement st(m_handle, QStringLiteral("PRAGMA data_version"));
    return st.step() ? quint64(st.integer(0)) : 0;
}

QString SqliteEngine::beginSql() const { return QStringLiteral("BEGIN IMMEDIATE"); }

QString SqliteEngine::sameValueSql(const QString& column) const { return column + QStringLiteral(" IS ?"); }

QString SqliteEngine::insertedIdClause(const QString&) const { return {}; }

// The outermost transaction holds the write lock of the whole file already.
QString SqliteEngine::lockingReadClause() const { return {}; }

QString SqliteEngine::nullsInOrder(bool) const { return {}; }

// Dates are stored as ISO text ("yyyy-MM-dd", with " HH:mm:ss" when they
// carry a time), which sorts as the dates do: every row of the day or before,
// whatever its time, sorts before the day followed by "~", which comes after
// the blank and every digit. (The day after would not do for 31 December
// 9999, which has no day after in ISO text.)
QVariant SqliteEngine::afterDay(const QDate& day) const
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('~');
}

// Deleting many rows touches pages all over the table and its indexes; with
// the connection's usual small page cache they are written out and read back
// again and again in the middle of the delete. A larger cache (up to 64 MiB,
// taken only as used) for its duration.
void SqliteEngine::largeWrite(bool starts)
{
    if (starts) {
        SqliteStatement current(m_handle, QStringLiteral("PRAGMA cache_size"));
        m_cacheBefore = current.step() ? current.integer(0) : -2000;
        SqliteStatement(m_handle, QStringLiteral("PRAGMA cache_size = -65536")).step();
    } else {
        SqliteStatement(m_handle, QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheBefore)).step();
    }
}

// upper() changes the ASCII letters only.
QString SqliteEngine::containsIgnoringCaseSql(const QString& expression) const
{
    return QStringLiteral("instr(upper(%1), upper(?)) > 0").arg(expression);
}

// Each insert with a larger ID moves the file's own counter past it.
void SqliteEngine::counterPastIds(const QString&, const QString&) {}

}
