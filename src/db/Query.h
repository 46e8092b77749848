/*
 * Keeps a statement with its values apart from its rows, so that open() can be called again to
 * read them afresh.
 */
#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace db {

class Database;

// A read-only statement and its result rows, read whole when opened.
class Query {
public:
    explicit Query(Database& db) : m_db(db) {}

    void setSql(const QString& sql, const QVariantList& values = {});
    QString sql() const { return m_sql; }
    void open();
    void close();
    bool isOpen() const { return m_open; }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columnCount; }
    QVariant value(int row, int column) const;
    QString text(int row, int column) const { return value(row, column).toString(); }

private:
    // Held by reference: the database has to outlive the query.
    Database& m_db;
    QString m_sql;
    QVariantList m_values;
    // By row, then column; m_columnCount is known even when no row came.
    std::vector<std::vector<QVariant>> m_rows;
    int m_columnCount = 0;
    bool m_open = false;
};

}
