/*
 * Runs one reading statement to its end and copies the rows into memory, so that nothing on the
 * server or file is held open while they are looked at.
 */
#include "db/Query.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QRegularExpression>

namespace db {

void Query::setSql(const QString& sql, const QVariantList& values)
{
    // Rows of the earlier statement must not pass for the result of the new one.
    close();
    m_sql = sql;
    m_values = values;
}

void Query::open()
{
    close();
    static const QRegularExpression readOnly(QStringLiteral("^\\s*(SELECT|WITH|PRAGMA)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!readOnly.match(m_sql).hasMatch())
        throw programFault(QStringLiteral("only a reading statement can be opened as a query"));
    Statement st(m_db, m_sql);
    st.bindAll(m_values);
    m_columnCount = st.columnCount();
    while (st.step()) {
        std::vector<QVariant> row;
        row.reserve(size_t(m_columnCount));
        for (int c = 0; c < m_columnCount; ++c)
            row.push_back(st.value(c));
        m_rows.push_back(std::move(row));
    }
    // Set last: a statement that throws midway leaves isOpen() false.
    m_open = true;
}

void Query::close()
{
    m_rows.clear();
    m_columnCount = 0;
    m_open = false;
}

QVariant Query::value(int row, int column) const
{
    // Out of range gives an invalid QVariant, as does any cell before open().
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columnCount)
        return {};
    return m_rows[size_t(row)][size_t(column)];
}

}
