#pragma once
#include "db/Field.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace db {

class Database;

// The columns of a table: the stored ones as the engine declares them, then
// the calculated ones, with the display formats and labels given to them.
class TableColumns {
public:
    // Reads the stored columns from the database, keeping the calculated
    // columns and what was said of the stored ones before.
    void load(Database& db, const QString& tableName);

    int count() const { return m_columns.size(); }
    int storedCount() const { return m_storedCount; }
    bool allStored() const { return m_storedCount == m_columns.size(); }
    int idColumn() const { return m_idColumn; } // -1 without a counter column
    // The expression that addresses a row: the counter column, or the
    // engine's own row id.
    const QString& rowIdSql() const { return m_rowIdSql; }
    const ColumnInfo& at(int index) const { return m_columns.at(index); }

    int index(const QString& name) const; // -1 when unknown, any letter case
    // Throws for a name that is no stored column.
    int storedIndex(const QString& tableName, const QString& name) const;

    // False when a column of that name exists already.
    bool addCalculated(const QString& name, FieldKind kind);
    // The column of that name, remembered until the columns are loaded when
    // not known yet.
    ColumnInfo& described(const QString& name);

    // The row id, then every stored column, for a SELECT.
    QString selectList() const;

private:
    void indexNames();

    QVector<ColumnInfo> m_columns;
    QHash<QString, int> m_byName; // exact names, then lower-case names
    int m_storedCount = 0;
    int m_idColumn = -1;
    QString m_rowIdSql = QStringLiteral("rowid");
};

}
