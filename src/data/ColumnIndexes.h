#pragma once
#include <QString>
#include <array>
#include <vector>

namespace db {
class Table;
}

namespace data {

// Positions of named columns in a table, looked up by name once and then only
// checked, since code that runs for every row of a large table cannot afford a
// search by name per field.
class ColumnIndexes {
public:
    template <size_t N>
    explicit ColumnIndexes(const std::array<const char*, N>& names) : m_names(names.begin(), names.end())
    {}

    // The positions in `table`, in the order of the names; throws AppError when
    // the table lacks one of the columns.
    const std::vector<int>& of(const db::Table& table);

private:
    bool stillValid(const db::Table& table);

    std::vector<const char*> m_names;
    std::vector<int> m_indexes;
    std::vector<QString> m_spelt; // the names as the table spells them
    const db::Table* m_table = nullptr;
};

}
