#pragma once
#include <QString>
#include <QVariantList>

struct sqlite3;

// The baselines' own connection: the cellar file opened straight through the
// SQLite library, no layer of the program in between. Only the program's
// collation is registered, so that ORDER BY and DISTINCT order and group texts
// as the program does. Errors end the benchmark with the engine's message.
class BareSqlite {
public:
    explicit BareSqlite(const QString& path);
    // Statements straight on a connection that somebody else opened and closes.
    explicit BareSqlite(sqlite3* borrowed) : m_handle(borrowed), m_owned(false) {}
    ~BareSqlite();
    BareSqlite(const BareSqlite&) = delete;
    BareSqlite& operator=(const BareSqlite&) = delete;

    sqlite3* handle() const { return m_handle; }

    void exec(const QString& sql, const QVariantList& values = {});
    qint64 scalar(const QString& sql, const QVariantList& values = {});
    // Steps through every row, reading every column as its stored type; returns
    // the number of rows.
    qint64 readToEnd(const QString& sql, const QVariantList& values = {});

private:
    struct sqlite3_stmt* prepare(const QString& sql, const QVariantList& values);
    void check(int rc, const char* what) const;

    sqlite3* m_handle = nullptr;
    bool m_owned = true;
};

// The free-text search as one SQL predicate with one bound value: the fifteen
// search fields joined with nothing between them, ASCII letters folded by
// upper() as the program folds them.
QString bareSearchPredicate();
