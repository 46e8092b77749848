#include "data/ColumnIndexes.h"

#include "core/Errors.h"
#include "db/Table.h"

namespace data {

bool ColumnIndexes::stillValid(const db::Table& table)
{
    if (m_table != &table || m_indexes.size() != m_names.size())
        return false;
    // Reopening a table reads its columns afresh: check the names are where
    // they were. While the table keeps its columns the names share their text
    // with ours, and comparing where the texts lie is enough.
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        const int index = m_indexes[i];
        if (index >= table.columnCount())
            return false;
        const QString& name = table.column(index).name;
        if (name.constData() == m_spelt[i].constData())
            continue;
        if (name != m_spelt[i])
            return false;
        m_spelt[i] = name;
    }
    return true;
}

const std::vector<int>& ColumnIndexes::of(const db::Table& table)
{
    if (stillValid(table))
        return m_indexes;
    std::vector<int> indexes;
    std::vector<QString> spelt;
    for (const char* name : m_names) {
        const int index = table.columnIndex(QLatin1String(name));
        if (index < 0)
            throw programFault(
                QStringLiteral("the table %1 has no column %2").arg(table.tableName(), QLatin1String(name)));
        indexes.push_back(index);
        spelt.push_back(table.column(index).name);
    }
    m_indexes = std::move(indexes);
    m_spelt = std::move(spelt);
    m_table = &table;
    return m_indexes;
}

}
