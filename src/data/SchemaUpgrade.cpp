/*
 * Adds the columns of kAddedColumns to a cellar that lacks them, with a unique index where the
 * entry asks for one. The list is compared with the columns the engine reports, once without a
 * lock and once inside the transaction, so a cellar that is up to date costs only reads.
 */
#include "data/SchemaUpgrade.h"

#include "db/Database.h"
#include "db/Engine.h"

#include <QSet>

namespace data {

namespace {

// Names come back in lower case, so a caller must look them up in lower case too.
QSet<QString> columnsOf(db::Database& database, const QString& table)
{
    QSet<QString> names;
    for (const db::DeclaredColumn& column : database.engine().columns(table))
        names.insert(column.name.toLower());
    return names;
}

}

bool isAddedColumn(const QString& table, const QString& column)
{
    for (const AddedColumn& added : kAddedColumns)
        if (table.compare(QLatin1String(added.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(added.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void upgradeCellar(db::Database& database)
{
    auto upToDate = [&database] {
        for (const AddedColumn& added : kAddedColumns)
            if (!columnsOf(database, QLatin1String(added.table)).contains(QString::fromLatin1(added.column).toLower()))
                return false;
        return true;
    };
    if (upToDate())
        return;
    // Read again under the write lock: another program on the same cellar
    // may have upgraded it meanwhile.
    db::Transaction transaction(database);
    if (upToDate())
        return;
    for (const AddedColumn& added : kAddedColumns) {
        const QString table = QLatin1String(added.table), column = QLatin1String(added.column);
        // Each column is tested on its own: a table that has one of them gets only the others.
        if (!columnsOf(database, table).contains(column.toLower()))
            database.execute(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" INTEGER").arg(table, column));
        // A reversal and its movement name each other once at most.
        if (added.unique)
            database.execute(
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (\"%2\")").arg(table, column));
    }
    transaction.commit();
    // Reached only after the commit, so a failed upgrade notes no write.
    for (const AddedColumn& added : kAddedColumns)
        database.noteWrite(QLatin1String(added.table));
}

}
