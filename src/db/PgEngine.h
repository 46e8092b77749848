#pragma once
#include "core/UserText.h"
#include "db/ConnectionText.h"
#include "db/Engine.h"

#include <QByteArray>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

class PgEngine;

// A statement on the server. "?" marks are sent as "$1", "$2"... Run once it
// goes as an unnamed statement; run again it is prepared on the server, so
// that the statements the tables keep (fetch, insert, update) are parsed once.
class PgStatement final : public EngineStatement {
public:
    PgStatement(PgEngine& engine, const QString& sql);
    ~PgStatement() override;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(int index, const QVariant& value) override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int col) const override;
    bool isNull(int col) const override;
    bool isText(int col) const override;
    QVariant value(int col) const override;
    std::pair<const char*, int> rawText(int col) const override;
    double real(int col) const override;
    qint64 integer(int col) const override;
    int changes() const override;
    qint64 insertedId() const override;

private:
    void run();
    void runOnce();
    unsigned columnType(int col) const;

    PgEngine& m_engine;
    QByteArray m_sql;
    QByteArray m_name; // once prepared on the server
    int m_session = 0; // the engine's session it was prepared in
    int m_runs = 0;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_bound;
    pg_result* m_result = nullptr;
    int m_row = -1;
    int m_rows = 0;
};

// The cellar on a PostgreSQL server, through libpq.
class PgEngine final : public Engine {
public:
    // Connects as the connection text says (a URI or libpq's keywords; the
    // password from ~/.pgpass or the environment). Throws one clear message
    // naming the server when it cannot be reached or refuses the login.
    explicit PgEngine(const QString& connection);
    ~PgEngine() override;
    PgEngine(const PgEngine&) = delete;
    PgEngine& operator=(const PgEngine&) = delete;

    pg_conn* connection() const { return m_conn; }
    // The server as messages name it: user, host, port and database, never
    // the password.
    const QString& serverName() const { return m_connection.serverName(); }

    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    QList<DeclaredColumn> columns(const QString& table) override;
    quint64 othersCommits() override;
    int noticeSocket() const override;
    QStringList takeOthersChanges() override;
    QString beginSql() const override;
    QString sameValueSql(const QString& column) const override;
    QString insertedIdClause(const QString& counterColumn) const override;
    QString lockingReadClause() const override;
    QString nullsInOrder(bool descending) const override;
    QVariant afterDay(const QDate& day) const override;
    QString containsIgnoringCaseSql(const QString& expression) const override;
    void counterPastIds(const QString& table, const QString& counterColumn) override;

    // Runs a statement without values, throwing the server's refusal.
    void run(const char* sql);
    [[noreturn]] void fail(pg_result* result);
    QByteArray nextStatementName();

    // Before each statement: a connection the server dropped is made anew,
    // unless a transaction was open on it. That transaction is gone with
    // all it wrote, so nothing runs until it is rolled back; `sql` is the
    // statement about to run.
    void reconnectIfLost(const QByteArray& sql);
    // After each statement: whether a transaction is open now.
    void noteTransactionState();
    bool inTransaction() const { return m_inTransaction; }
    // One more each time the connection is made anew; what was prepared in
    // an earlier session is gone from the server.
    int session() const { return m_session; }

private:
    void startSession();
    // Takes the notices libpq has read so far; tells noticesWaiting when
    // there were some of others'.
    void collectNotices();
    // What libpq or the server said of the failure (the result's, or the
    // connection's), on one line and with the connection's secrets taken
    // out: every message built from libpq's texts goes through it.
    QString libpqText(pg_result* result = nullptr) const;

    ConnectionText m_connection;
    pg_conn* m_conn = nullptr;
    bool m_inTransaction = false;
    int m_session = 0;
    quint64 m_notices = 0;
    int m_backendPid = 0;
    quint64 m_statements = 0;
    QStringList m_othersChanged;
};

// The channel the server's triggers notify on every stored change.
inline constexpr const char* kChangeChannel = "enocell_changes";

}
