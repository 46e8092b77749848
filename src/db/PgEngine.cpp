#include "db/PgEngine.h"

#include "core/Errors.h"
#include "db/Identifier.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <utility>

namespace db {
namespace {

// Type numbers of the server's built-in types (pg_type.oid).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700,
              kTimestamp = 1114;

// One message a person at a till can act on; the server's own words, in
// its language and for its administrator, go to the log.
UserText serverMessage(const QString& server, const char* sqlState, const QString& detail)
{
    const QByteArray state(sqlState ? sqlState : "");
    if (!detail.isEmpty())
        qWarning("The database server %s: %s (SQLSTATE %s)", qPrintable(server), qPrintable(detail),
                 state.isEmpty() ? "none" : state.constData());
    // A lock held longer than lock_timeout, or two terminals each waiting
    // for the other: nothing was written, and a retry succeeds.
    if (state == "55P03" || state == "40P01" || state == "40001")
        return UserText("[ERR_DB_OCCUPATO]", "Another user is writing to the database and has kept it locked longer "
                                             "than Enocell waits for it: this operation was not carried out. Try again "
                                             "in a moment");
    // The server shutting down or starting again ends every connection;
    // libpq tells such an end without the server's code.
    if (state.startsWith("08") || state.startsWith("57P") || state.isEmpty())
        return UserText("[ERR_SERVER_PERSO]",
                        "The connection to the cellar server %1 was lost (the server restarted, or the network "
                        "failed): what you just did was not stored. Do it again",
                        {server});
    if (state == "53100")
        return UserText("[ERR_SERVER_DISCO_PIENO]",
                        "The cellar server's disk is full: what you just did was not stored. Whoever looks after "
                        "the server %1 must make room on its disk",
                        {server});
    if (state == "53200")
        return UserText("[ERR_SERVER_MEMORIA]",
                        "The cellar server %1 is short of memory: what you just did was not stored. Try again in a "
                        "moment",
                        {server});
    if (state == "53300")
        return UserText("[ERR_SERVER_TROPPI]",
                        "The cellar server %1 takes no more connections: close Enocell on a terminal that is not "
                        "in use, or ask whoever looks after the server to allow more",
                        {server});
    if (state == "42501")
        return UserText("[ERR_SERVER_PERMESSO]",
                        "The cellar server %1 does not let this terminal's user do that: what you just did was not "
                        "stored",
                        {server});
    // A refusal that a trigger of the cellar's own raised says why in words
    // meant for the terminals.
    if (state == "P0001")
        return UserText("[ERR_DB_MOTORE]", "the database engine refused this operation (%1)", {detail});
    return UserText("[ERR_SERVER_RIFIUTO]",
                    "The cellar server %1 refused what you just did, which was not stored (the reason is in "
                    "Enocell's log)",
                    {server});
}

// libpq tells a failed login once per address and way it tried (with TLS,
// then without): the first is the reason, the others follow from it.
QString loginFailure(const char* text)
{
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        static const QRegularExpression tried(QStringLiteral("^connection to server (at|on) .*failed: "));
        line.remove(tried);
        line = line.simplified();
        if (line.startsWith(QLatin1String("FATAL: ")))
            line = line.mid(7);
        if (!line.isEmpty())
            return line;
    }
    return {};
}

// The server writes numbers in the C locale's way, whatever the program's
// locale ("1.8" on an Italian desktop too), as from_chars reads them.
double number(const char* text)
{
    double value = 0.0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// "?" outside quotes and identifiers becomes "$n"; returns the count.
QByteArray numberedMarks(const QString& sql, int* count)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    char quote = 0;
    *count = 0;
    // Walks bytes, not characters: in UTF-8 the quotes and the question mark cannot occur inside a
    // longer character. Example: a = ? AND b = '?' becomes a = $1 AND b = '?' with a count of 1. A
    // doubled quote inside a text closes and reopens it, which leaves the state right.
    for (char c : in) {
        if (quote) {
            if (c == quote)
                quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++*count);
        } else {
            out += c;
        }
    }
    return out;
}

}

PgStatement::PgStatement(PgEngine& engine, const QString& sql) : m_engine(engine)
{
    // Nothing goes to the server here. Marks left unbound are sent as NULL, since m_bound starts
    // out false.
    int count = 0;
    m_sql = numberedMarks(sql, &count);
    m_values.resize(size_t(count));
    m_bound.resize(size_t(count));
}

PgStatement::~PgStatement()
{
    PQclear(m_result);
    // A prepared name lives as long as its session, so one from an earlier connection is left
    // alone. PQexec is called directly because the engine's run would throw on failure, and a
    // destructor must not.
    if (!m_name.isEmpty() && m_session == m_engine.session() && PQstatus(m_engine.connection()) == CONNECTION_OK)
        PQclear(PQexec(m_engine.connection(), "DEALLOCATE \"" + m_name + '"'));
}

void PgStatement::bind(int index, const QVariant& value)
{
    if (index < 1 || index > int(m_values.size()))
        throw programFault(QStringLiteral("no value %1 in a statement of %2").arg(index).arg(m_values.size()));
    const size_t i = size_t(index - 1);
    // A value bound while a result is held has no effect on it: the next run follows a reset,
    // which marks the bindings NULL, so bind comes after reset.
    m_bound[i] = value.isValid() && !value.isNull();
    if (!m_bound[i])
        return;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: m_values[i] = QByteArray::number(value.toDouble(), 'g', 17); break;
    case QMetaType::Bool:
        m_values[i] = value.toBool() ? "1" : "0"; // both a boolean and a number to the server
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short: m_values[i] = QByteArray::number(value.toLongLong()); break;
    default: m_values[i] = value.toString().toUtf8();
    }
}

void PgStatement::run()
{
    // A read, or the start of a transaction, that meets a connection the
    // server dropped since the last statement did nothing: it runs again on
    // a new one, so that a server restarted between two operations goes
    // unnoticed. A write never runs twice, as it may have been stored.
    const bool harmless = m_sql == "BEGIN" || m_sql.trimmed().left(6).toUpper() == "SELECT";
    const bool outsideTransaction = !m_engine.inTransaction();
    // A connection already known to be lost was tried anew by the first go.
    const bool wasConnected = PQstatus(m_engine.connection()) == CONNECTION_OK;
    try {
        runOnce();
    } catch (const AppError&) {
        // The second go needs the connection to have been up before and down now. An error on a
        // living connection is the server's answer and is passed on; inside a transaction the
        // earlier statements are lost with the connection, so repeating one alone would not
        // restore them.
        if (!harmless || !outsideTransaction || !wasConnected || PQstatus(m_engine.connection()) == CONNECTION_OK)
            throw;
        runOnce();
    }
}

void PgStatement::runOnce()
{
    m_engine.reconnectIfLost(m_sql);
    PGconn* conn = m_engine.connection();
    // A name prepared in an earlier session is unknown to the new one; dropping it makes the
    // statement be prepared again.
    if (m_session != m_engine.session()) {
        m_name.clear();
        m_session = m_engine.session();
    }
    std::vector<const char*> values(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i)
        values[i] = m_bound[i] ? m_values[i].constData() : nullptr;
    const int n = int(values.size());
    // Run a second time, it is worth parsing once for all.
    if (m_name.isEmpty() && ++m_runs > 1) {
        const QByteArray name = m_engine.nextStatementName();
        PGresult* prepared = PQprepare(conn, name.constData(), m_sql.constData(), n, nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
            m_engine.fail(prepared);
        PQclear(prepared);
        m_name = name;
    }
    // The closing 0 asks for results as text, the form that real, integer and rawText parse.
    m_result = m_name.isEmpty() ? PQexecParams(conn, m_sql.constData(), n, nullptr, values.data(), nullptr, nullptr, 0)
                                : PQexecPrepared(conn, m_name.constData(), n, values.data(), nullptr, nullptr, 0);
    // Done before the status check, as a failed statement changes the transaction's state as well.
    m_engine.noteTransactionState();
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        PGresult* failed = m_result;
        // fail frees the result and throws, so the member is emptied first; otherwise reset or the
        // destructor would free it twice.
        m_result = nullptr;
        m_engine.fail(failed);
    }
    m_rows = PQntuples(m_result);
    m_row = -1;
}

bool PgStatement::step()
{
    if (!m_result)
        run();
    // The row stops at m_rows: with 2 rows it goes 0, 1, 2, and further steps stay at 2 and return
    // false without running the statement again.
    if (m_row < m_rows)
        ++m_row;
    return m_row < m_rows;
}

void PgStatement::reset()
{
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    m_rows = 0;
    std::fill(m_bound.begin(), m_bound.end(), false);
}

int PgStatement::columnCount() const
{
    // Known once run: asked before the first step, it runs the statement
    // with the values bound so far, and the first step reads its rows.
    if (!m_result)
        const_cast<PgStatement*>(this)->run();
    return PQnfields(m_result);
}

QString PgStatement::columnName(int col) const
{
    return m_result ? QString::fromUtf8(PQfname(m_result, col)) : QString();
}

unsigned PgStatement::columnType(int col) const { return PQftype(m_result, col); }

bool PgStatement::isNull(int col) const
{
    // Also true before the first row and after the last, so the readers that ask it first do not
    // reach libpq with a row out of range.
    return !m_result || m_row < 0 || m_row >= m_rows || PQgetisnull(m_result, m_row, col);
}

bool PgStatement::isText(int col) const
{
    if (isNull(col))
        return false;
    switch (columnType(col)) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kFloat4:
    case kFloat8:
    case kNumeric: return false;
    default: return true;
    }
}

std::pair<const char*, int> PgStatement::rawText(int col) const
{
    if (isNull(col))
        return {"", 0};
    // The bytes belong to m_result and go with reset or the destructor. For 2024-03-01 00:00:00
    // the size becomes 10 while the time is still there behind it, so callers must go by the size.
    const char* text = PQgetvalue(m_result, m_row, col);
    int size = PQgetlength(m_result, m_row, col);
    // A date without a time is stored as the embedded engine stores it.
    if (columnType(col) == kTimestamp && size == 19 && std::strcmp(text + 10, " 00:00:00") == 0)
        size = 10;
    return {text, size};
}

QVariant PgStatement::value(int col) const
{
    if (isNull(col))
        return {};
    switch (columnType(col)) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8: return QVariant(integer(col));
    case kFloat4:
    case kFloat8:
    case kNumeric: return QVariant(real(col));
    default: {
        const auto [text, size] = rawText(col);
        return QVariant(QString::fromUtf8(text, size));
    }
    }
}

double PgStatement::real(int col) const
{
    if (isNull(col))
        return 0.0;
    const char* text = PQgetvalue(m_result, m_row, col);
    if (columnType(col) == kBool)
        return *text == 't' ? 1.0 : 0.0;
    return number(text);
}

qint64 PgStatement::integer(int col) const
{
    if (isNull(col))
        return 0;
    const char* text = PQgetvalue(m_result, m_row, col);
    switch (columnType(col)) {
    case kBool: return *text == 't' ? 1 : 0;
    case kFloat4:
    case kFloat8:
    // Decimals are cut toward zero: 2.9 gives 2.
    case kNumeric: return qint64(number(text));
    default: return std::strtoll(text, nullptr, 10);
    }
}

// PQcmdTuples gives an empty text for a command that counts no rows, which atoi turns into 0.
int PgStatement::changes() const { return m_result ? std::atoi(PQcmdTuples(m_result)) : 0; }

qint64 PgStatement::insertedId() const
{
    // Reads the first row directly, so it does not depend on the step position; 0 means the
    // statement returned no counter.
    if (!m_result || PQntuples(m_result) < 1 || PQnfields(m_result) < 1 || PQgetisnull(m_result, 0, 0))
        return 0;
    return std::strtoll(PQgetvalue(m_result, 0, 0), nullptr, 10);
}

PgEngine::PgEngine(const QString& connection) : m_connection(connection)
{
    if (!m_connection.readable())
        throw AppError(UserText("[ERR_SERVER_CONNESSIONE_ERRATA]",
                                "The connection to the database server cannot be read: %1",
                                {m_connection.parseError()}));
    const QByteArray& text = m_connection.bytes();
    // Named as the program on this terminal, unless the connection names
    // itself: an administrator tells the terminals apart in pg_stat_activity.
    const QByteArray name = QStringLiteral("enocell on %1").arg(QSysInfo::machineHostName()).toUtf8().left(63);
    const char* const keywords[] = {"dbname", "fallback_application_name", nullptr};
    const char* const values[] = {text.constData(), name.constData(), nullptr};
    m_conn = PQconnectdbParams(keywords, values, 1);
    // The server's notes ("already exists, skipping") are for its
    // administrator; a warning goes to the log.
    PQsetNoticeProcessor(
        m_conn,
        [](void*, const char* message) {
            if (std::strncmp(message, "WARNING", 7) == 0)
                qWarning("%s", message);
        },
        nullptr);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString detail = m_connection.redacted(loginFailure(PQerrorMessage(m_conn)));
        PQfinish(m_conn);
        m_conn = nullptr;
        // A server that answers a ping is there, and refused this login.
        const PGPing ping = PQpingParams(keywords, values, 1);
        if (ping == PQPING_OK)
            throw AppError(UserText("[ERR_SERVER_ACCESSO]", "The database server %1 refused the login: %2",
                                    {serverName(), detail}));
        throw AppError(UserText("[ERR_SERVER_IRRAGGIUNGIBILE]", "The database server %1 cannot be reached: %2",
                                {serverName(), detail}));
    }
    try {
        startSession();
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

void PgEngine::startSession()
{
    // othersCommits compares notifications with this number to leave out our own.
    m_backendPid = PQbackendPID(m_conn);
    m_inTransaction = false;
    // A writer waits this long for another terminal's lock, as the
    // embedded engine waits for its file.
    run("SET lock_timeout = '5s'");
    run("SET client_encoding = 'UTF8'");
    // Gives timestamps as 2024-03-01 18:00:00, the shape that rawText tests for and isoToDays
    // reads.
    run("SET DateStyle = 'ISO, YMD'");
    // Has floating-point values sent with enough digits to read back the same double.
    run("SET extra_float_digits = 3");
    run("LISTEN enocell_changes");
}

void PgEngine::reconnectIfLost(const QByteArray& sql)
{
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    if (m_inTransaction) {
        if (sql == "ROLLBACK")
            m_inTransaction = false;
        throw AppError(serverMessage(serverName(), "08006", libpqText()));
    }
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw AppError(serverMessage(serverName(), "08006", libpqText()));
    ++m_session;
    startSession();
    // What the other terminals stored meanwhile was never notified: every
    // table reads the cellar anew, and the windows show it.
    ++m_notices;
    if (!m_othersChanged.contains(QString()))
        m_othersChanged << QString(); // every table
    if (noticesWaiting)
        noticesWaiting(); // on a new socket too
}

void PgEngine::noteTransactionState()
{
    const PGTransactionStatusType state = PQtransactionStatus(m_conn);
    // Unknown once the connection is lost: the last known state holds.
    if (state != PQTRANS_UNKNOWN)
        m_inTransaction = state != PQTRANS_IDLE;
    // A notice that came with the statement's answer was read off the
    // socket already.
    collectNotices();
}

void PgEngine::collectNotices()
{
    bool heard = false;
    while (PGnotify* n = PQnotifies(m_conn)) {
        if (n->be_pid != m_backendPid) {
            ++m_notices;
            const QString table = QString::fromUtf8(n->extra);
            if (!m_othersChanged.contains(table))
                m_othersChanged << table;
            heard = true;
        }
        PQfreemem(n);
    }
    if (heard && noticesWaiting)
        noticesWaiting();
}

int PgEngine::noticeSocket() const { return PQstatus(m_conn) == CONNECTION_OK ? PQsocket(m_conn) : -1; }

QStringList PgEngine::takeOthersChanges()
{
    if (PQconsumeInput(m_conn)) {
        const auto wake = std::exchange(noticesWaiting, nullptr);
        collectNotices();
        noticesWaiting = wake;
    }
    return std::exchange(m_othersChanged, {});
}

PgEngine::~PgEngine() { PQfinish(m_conn); }

void PgEngine::run(const char* sql)
{
    reconnectIfLost(QByteArray(sql));
    PGresult* result = PQexec(m_conn, sql);
    noteTransactionState();
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    PQclear(result);
}

void PgEngine::fail(PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray kept(state ? state : (PQstatus(m_conn) == CONNECTION_OK ? "XX000" : ""));
    const QString detail = libpqText(result);
    PQclear(result);
    throw AppError(serverMessage(serverName(), kept.constData(), detail));
}

QString PgEngine::libpqText(PGresult* result) const
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return m_connection.redacted(QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn)));
}

QByteArray PgEngine::nextStatementName() { return "enocell_" + QByteArray::number(++m_statements); }

std::unique_ptr<EngineStatement> PgEngine::prepare(const QString& sql)
{
    return std::make_unique<PgStatement>(*this, sql);
}

QList<DeclaredColumn> PgEngine::columns(const QString& table)
{
    // Named as the embedded engine's schema names the types, so that the
    // tables read the same widths and kinds from both.
    PgStatement st(
        *this,
        QStringLiteral(
            "SELECT column_name, data_type, character_maximum_length, is_identity FROM information_schema.columns "
            "WHERE table_schema = current_schema() AND lower(table_name) = lower(?) AND column_name <> 'rowid' "
            "ORDER BY ordinal_position"));
    st.bind(1, table);
    QList<DeclaredColumn> result;
    while (st.step()) {
        const QString type = st.value(1).toString();
        DeclaredColumn c;
        c.name = st.value(0).toString();
        c.counter = st.value(3).toString() == QLatin1String("YES");
        // character varying(50) becomes TEXT(50), and plain TEXT without a length. Types not named
        // below, such as numeric and double precision, end as DOUBLE.
        if (type == QLatin1String("character varying") || type == QLatin1String("character"))
            c.type = st.isNull(2) ? QStringLiteral("TEXT") : QStringLiteral("TEXT(%1)").arg(st.integer(2));
        else if (type == QLatin1String("text"))
            c.type = QStringLiteral("TEXT");
        else if (type == QLatin1String("boolean"))
            c.type = QStringLiteral("BOOLEAN");
        else if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date"))
            c.type = QStringLiteral("DATETIME");
        else if (type == QLatin1String("smallint"))
            c.type = QStringLiteral("SMALLINT");
        else if (type == QLatin1String("integer") || type == QLatin1String("bigint"))
            c.type = QStringLiteral("INTEGER");
        else
            c.type = QStringLiteral("DOUBLE");
        result.append(c);
    }
    return result;
}

quint64 PgEngine::othersCommits()
{
    // The server's triggers notify every change when it commits; our own
    // are counted by the database apart.
    if (PQconsumeInput(m_conn))
        collectNotices();
    return m_notices;
}

// PgStatement::run compares with this exact text to know that the statement may be repeated.
QString PgEngine::beginSql() const { return QStringLiteral("BEGIN"); }

QString PgEngine::sameValueSql(const QString& column) const
{
    return column + QStringLiteral(" IS NOT DISTINCT FROM ?");
}

QString PgEngine::insertedIdClause(const QString& counterColumn) const
{
    // Makes the INSERT return a row, whose first column insertedId reads.
    return QStringLiteral(" RETURNING ") + counterColumn;
}

// Other writers of the row wait until the transaction ends, or until the lock_timeout set in
// startSession runs out.
QString PgEngine::lockingReadClause() const { return QStringLiteral(" FOR UPDATE"); }

// Dates are timestamps on the server, and its years go past 9999.
QVariant PgEngine::afterDay(const QDate& day) const { return day.addDays(1).toString(QStringLiteral("yyyy-MM-dd")); }

QString PgEngine::nullsInOrder(bool descending) const
{
    // The server by default treats NULL as larger than the values, so both directions need the
    // clause.
    return descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
}

// The server's upper() follows its locale and changes accented letters
// too; translate() changes the ASCII letters alone, as the embedded engine.
QString PgEngine::containsIgnoringCaseSql(const QString& expression) const
{
    static const QString fold = QStringLiteral(
        "translate(%1, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')");
    // Both sides are folded alike. strpos counts from 1 and gives 0 when the text is absent;
    // unlike LIKE, it gives % and _ no special meaning.
    return QStringLiteral("strpos(%1, %2) > 0").arg(fold.arg(expression), fold.arg(QStringLiteral("?")));
}

void PgEngine::counterPastIds(const QString& table, const QString& counterColumn)
{
    // With false, the next counter is the number given itself: a largest ID of 41 gives 42, and an
    // empty table starts at 1.
    PgStatement counter(*this, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                              "coalesce(max(%1), 0) + 1, false) FROM %2")
                                   .arg(quoted(counterColumn), quoted(table)));
    // The function parses its first argument as an SQL identifier, so the table needs quotes to
    // keep its case; the column is taken literally and gets none.
    counter.bind(1, quoted(table));
    counter.bind(2, counterColumn);
    counter.step();
}

}
