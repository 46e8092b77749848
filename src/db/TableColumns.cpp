/*
 * Keeps a table's columns in one list, stored ones first and calculated ones behind, and finds
 * their positions by name. Loading rebuilds the stored part from the engine's declarations and
 * carries over the calculated columns and the display settings given earlier. The name index holds
 * positions in that list, so it must be rebuilt whenever columns are added or moved.
 */
#include "db/TableColumns.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Identifier.h"

#include <QRegularExpression>
#include <QStringList>

namespace db {
namespace {

// The matches are loose, so the tests run from special to general: SMALLINT also contains INT, and
// a counter must be caught before both. CHAR(40) gives Text with width 40 and a bare TEXT gives
// 255; other kinds leave the width at 0, and a type that matches nothing becomes Float.
FieldKind kindOf(const QString& declared, bool primaryKey, int* width)
{
    const QString type = declared.toUpper();
    *width = 0;
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)\\)"));
    if (primaryKey && type.contains(QLatin1String("INT")))
        return FieldKind::AutoNumber;
    if (type.startsWith(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR"))) {
        const auto m = sized.match(type);
        *width = m.hasMatch() ? m.captured(1).toInt() : 255;
        return FieldKind::Text;
    }
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("YESNO")))
        return FieldKind::Boolean;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (type.contains(QLatin1String("SMALLINT")))
        return FieldKind::SmallInt;
    if (type.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    return FieldKind::Float;
}

}

int TableColumns::index(const QString& name) const
{
    // Handlers look fields up by name for every row they judge: keep it a hash.
    auto it = m_byName.constFind(name);
    if (it != m_byName.constEnd())
        return it.value();
    // Serves other spellings: PRODUCER misses as written, then is found under producer.
    it = m_byName.constFind(name.toLower());
    return it != m_byName.constEnd() ? it.value() : -1;
}

int TableColumns::storedIndex(const QString& tableName, const QString& name) const
{
    const int column = index(name);
    // Calculated columns start at m_storedCount, so they are refused here just like unknown names,
    // which give -1.
    if (column < 0 || column >= m_storedCount)
        throw programFault(QStringLiteral("%1: no stored field '%2'").arg(tableName, name));
    return column;
}

void TableColumns::indexNames()
{
    m_byName.clear();
    // An insert replaces the entry before it, so walking backwards leaves a key shared by several
    // columns with the first of them.
    for (int i = m_columns.size() - 1; i >= 0; --i) {
        m_byName.insert(m_columns.at(i).name.toLower(), i);
        m_byName.insert(m_columns.at(i).name, i);
    }
}

void TableColumns::load(Database& db, const QString& tableName)
{
    QVector<ColumnInfo> calculated;
    for (const auto& c : std::as_const(m_columns))
        if (c.calculated)
            calculated.append(c);
    QVector<ColumnInfo> stored;
    int idColumn = -1;
    for (const DeclaredColumn& declared : db.engine().columns(tableName)) {
        ColumnInfo c;
        c.name = declared.name;
        c.kind = kindOf(declared.type, declared.counter, &c.width);
        // Keep display formats and labels set before opening.
        for (const auto& old : std::as_const(m_columns))
            if (!old.calculated && old.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                c.displayFormat = old.displayFormat;
                c.displayLabel = old.displayLabel;
            }
        if (c.kind == FieldKind::AutoNumber)
            idColumn = stored.size();
        stored.append(c);
    }
    // No member has changed yet, so a failed load leaves the earlier columns in place.
    if (stored.isEmpty())
        throw AppError(UserText("[ERR_DB_TABELLA_ASSENTE]",
                                "The database %1 is not a cellar of this program, or it is "
                                "incomplete",
                                {db.location()}));
    m_storedCount = stored.size();
    m_idColumn = idColumn;
    // A table without a counter column is addressed by the engine's own row
    // id (a hidden column of that name on the server).
    m_rowIdSql = idColumn >= 0 ? quoted(stored.at(idColumn).name) : QStringLiteral("rowid");
    m_columns = stored + calculated;
    indexNames();
}

bool TableColumns::addCalculated(const QString& name, FieldKind kind)
{
    if (index(name) >= 0)
        return false;
    ColumnInfo c;
    c.name = name;
    c.kind = kind;
    c.calculated = true;
    m_columns.append(c);
    indexNames();
    return true;
}

// The reference points into m_columns: use it before the next call that adds or loads columns.
ColumnInfo& TableColumns::described(const QString& name)
{
    int at = index(name);
    if (at < 0) {
        ColumnInfo c;
        c.name = name;
        m_columns.prepend(c);
        indexNames();
        at = 0;
    }
    return m_columns[at];
}

QString TableColumns::selectList() const
{
    // The row id takes result position 0, so stored column i is read at position i + 1.
    QStringList names{m_rowIdSql};
    for (int i = 0; i < m_storedCount; ++i)
        names << quoted(m_columns.at(i).name);
    return names.join(QLatin1Char(','));
}

}
