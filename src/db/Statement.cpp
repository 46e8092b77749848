/*
 * Builds a statement through the database's engine or straight on a SQLite handle; both then run
 * through the same EngineStatement.
 */
#include "db/Statement.h"

#include "db/Database.h"
#include "db/SqliteEngine.h"

namespace db {

Statement::Statement(Database& db, const QString& sql) : m_impl(db.engine().prepare(sql)) {}

Statement::Statement(sqlite3* handle, const QString& sql) : m_impl(std::make_unique<SqliteStatement>(handle, sql)) {}

void Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

void Statement::exec()
{
    while (step()) {
    }
}

QString Statement::text(int col) const
{
    // A null column gives a null QString, which stays distinct from an empty text.
    if (isNull(col))
        return {};
    const auto [utf8, size] = rawText(col);
    return QString::fromUtf8(utf8, size);
}

UserText fileAccessFailure(const QString& detail)
{
    return UserText("[ERR_DB_LETTURA]", "the file cannot be read or written (%1)", {detail});
}

}
