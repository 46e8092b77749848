/*
 * Writes single rows through statements whose marks are bound by position, leaving the id column
 * out of the values written. The SQL and the binding both walk the stored columns in the same
 * order, so a change to one loop must be made in the other. insert and update keep their
 * statements between calls, and reset drops them so that the next call builds them from the
 * columns as they then are.
 */
#include "db/RowWriter.h"

#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Identifier.h"
#include "db/Statement.h"
#include "db/TableColumns.h"

#include <QStringList>

namespace db {

RowWriter::RowWriter(Database& db, QString tableName, const TableColumns& columns)
    : m_db(db), m_tableName(std::move(tableName)), m_columns(columns)
{}

RowWriter::~RowWriter() = default;

void RowWriter::reset()
{
    m_insert.reset();
    m_update.reset();
}

// Turns a day number back into the stored text. A null date, or one that gives an empty text, is
// bound as null. `index` moves on by one mark either way.
void RowWriter::bindStored(Statement& st, int& index, int column, const QVariant& value) const
{
    if (m_columns.at(column).kind == FieldKind::DateTime) {
        const QString stored = value.isNull() ? QString() : daysToStored(value.toDouble());
        st.bind(index++, stored.isEmpty() ? QVariant() : QVariant(stored));
    } else {
        st.bind(index++, value);
    }
}

qint64 RowWriter::insert(const std::vector<QVariant>& values)
{
    const int idColumn = m_columns.idColumn();
    if (!m_insert) {
        QStringList names, marks;
        for (int i = 0; i < m_columns.storedCount(); ++i) {
            if (i == idColumn)
                continue;
            names << quoted(m_columns.at(i).name);
            marks << QStringLiteral("?");
        }
        m_insert = std::make_unique<Statement>(
            m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoted(m_tableName), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                      + m_db.engine().insertedIdClause(m_columns.rowIdSql()));
    }
    Statement& st = *m_insert;
    st.reset();
    int index = 1;
    for (int i = 0; i < m_columns.storedCount(); ++i)
        if (i != idColumn)
            bindStored(st, index, i, values[size_t(i)]);
    st.exec();
    // Taken before the reset, while the statement still has the result of its run.
    const qint64 id = st.insertedId();
    st.reset();
    return id;
}

bool RowWriter::update(qint64 id, const std::vector<QVariant>& values, const std::vector<QVariant>& original)
{
    const int idColumn = m_columns.idColumn();
    if (!m_update) {
        QStringList sets, checks;
        for (int i = 0; i < m_columns.storedCount(); ++i) {
            if (i == idColumn)
                continue;
            sets << quoted(m_columns.at(i).name) + QStringLiteral(" = ?");
            checks << m_db.engine().sameValueSql(quoted(m_columns.at(i).name));
        }
        m_update = std::make_unique<Statement>(m_db,
                                               QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4")
                                                   .arg(quoted(m_tableName), sets.join(QLatin1Char(',')),
                                                        m_columns.rowIdSql(), checks.join(QStringLiteral(" AND "))));
    }
    // The marks run through the new values, the id, then the original values. With three stored
    // columns, one of them the id, marks 1 and 2 are the new values, 3 is the id, and 4 and 5 are
    // the originals.
    Statement& st = *m_update;
    st.reset();
    int index = 1;
    for (int i = 0; i < m_columns.storedCount(); ++i)
        if (i != idColumn)
            bindStored(st, index, i, values[size_t(i)]);
    st.bind(index++, id);
    // Bound as they are, not through bindStored: these are already in stored form, and a date
    // among them is not a day number.
    for (int i = 0; i < m_columns.storedCount(); ++i)
        if (i != idColumn)
            st.bind(index++, original[size_t(i)]);
    st.exec();
    const int changed = st.changes();
    st.reset();
    return changed > 0;
}

// Goes by the id alone, without the check against original values that update makes.
bool RowWriter::remove(qint64 id)
{
    Statement st(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(m_tableName), m_columns.rowIdSql()));
    st.bind(1, id);
    st.exec();
    return st.changes() > 0;
}

// Looks at stored columns only, and compares values as held, so dates are compared as day numbers.
// Both rows must have a value for each stored column.
std::vector<int> RowWriter::changedColumns(const TableColumns& columns, const HeldRow& a, const HeldRow& b)
{
    std::vector<int> changed;
    for (int i = 0; i < columns.storedCount(); ++i)
        if (a.values[size_t(i)] != b.values[size_t(i)])
            changed.push_back(i);
    return changed;
}

}
