#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace data {

// A column this version added to a table of the cellar: earlier versions and
// the Windows program's files do not have it, and it may be empty.
struct AddedColumn {
    const char* table;
    const char* column;
    bool unique; // each value at most once (an index keeps it so)
};
inline constexpr AddedColumn kAddedColumns[] = {
    {"Giornale", "Storno", true}, {"Giornale", "Stornato", true}, {"Giornale", "Rettifica", false}};
bool isAddedColumn(const QString& table, const QString& column);
// A table this version added: the Windows program's files do not have it.
bool isAddedTable(const QString& table);
QStringList addedTables();

// Brings a cellar written by an earlier version up to the schema this one
// writes: the journal's reversal marks and their indexes, its mark of the
// stock's corrections (the movements an earlier version wrote read as
// purchases and sales), the tables of the wine list's settings and those of
// a stocktake in progress. A cellar
// that has them already is left alone. Nothing is removed or rewritten, so an earlier
// version still opens the file (it does not look at the new columns).
void upgradeCellar(db::Database& database);

}
