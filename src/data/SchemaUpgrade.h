#pragma once
#include <QString>

namespace db {
class Database;
}

namespace data {

// A column this version added to a table of the cellar: earlier versions and
// the Windows program's files do not have it, and it may be empty.
struct AddedColumn {
    const char* table;
    const char* column;
};
inline constexpr AddedColumn kAddedColumns[] = {{"Giornale", "Storno"}, {"Giornale", "Stornato"}};
bool isAddedColumn(const QString& table, const QString& column);

// Brings a cellar written by an earlier version up to the schema this one
// writes: the journal's reversal marks and their indexes. A cellar that has
// them already is left alone. Nothing is removed or rewritten, so an earlier
// version still opens the file (it does not look at the new columns).
void upgradeCellar(db::Database& database);

}
