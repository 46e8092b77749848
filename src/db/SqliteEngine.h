/*
 * Implements the engine interface over an embedded SQLite connection. The engine object prepares
 * statements and supplies the SQL fragments and settings particular to this engine, and each
 * statement wraps one sqlite3_stmt, from its preparation in the constructor to its finalizing in
 * the destructor. Both keep the same connection pointer without owning it, so the connection must
 * stay open as long as either is in use. A failure to prepare, bind or step leaves as an AppError.
 */
#pragma once
#include "db/Engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class SqliteStatement final : public EngineStatement {
public:
    SqliteStatement(sqlite3* handle, const QString& sql);
    ~SqliteStatement() override;
    // A copy would finalize the same m_stmt a second time.
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const QVariant& value) override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int col) const override;
    bool isNull(int col) const override;
    bool isText(int col) const override;
    QVariant value(int col) const override;
    QString text(int col) const;
    std::pair<const char*, int> rawText(int col) const override;
    double real(int col) const override;
    qint64 integer(int col) const override;
    int changes() const override;
    qint64 insertedId() const override;

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

// The embedded engine on a connection that its owner opens and closes.
class SqliteEngine final : public Engine {
public:
    explicit SqliteEngine(sqlite3* handle) : m_handle(handle) {}
    sqlite3* handle() const { return m_handle; }

    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    QList<DeclaredColumn> columns(const QString& table) override;
    quint64 othersCommits() override;
    QString beginSql() const override;
    QString sameValueSql(const QString& column) const override;
    QString insertedIdClause(const QString& counterColumn) const override;
    QString lockingReadClause() const override;
    QString nullsInOrder(bool descending) const override;
    QVariant afterDay(const QDate& day) const override;
    QString containsIgnoringCaseSql(const QString& expression) const override;
    void counterPastIds(const QString& table, const QString& counterColumn) override;
    void largeWrite(bool starts) override;

private:
    sqlite3* m_handle;
    // The cache_size found when a large write starts, put back when it ends.
    qint64 m_cacheBefore = 0;
};

// Throws the engine's last error on the connection as an AppError.
[[noreturn]] void throwEngineError(sqlite3* handle);

}
