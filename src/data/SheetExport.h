#pragma once
#include "data/CsvExport.h"

#include <QString>
#include <QVector>

namespace db {
class Table;
}

namespace data {

// The spreadsheets the program writes and reads beside CSV.
enum class SheetKind { Xlsx, Ods };
// By the name's extension; nullopt for any other.
std::optional<SheetKind> sheetKindOf(const QString& path);
QString sheetExtension(SheetKind kind); // "xlsx", "ods"

// The rows the table shows, in its order and through its record filter, as
// the first sheet of a workbook with typed cells: texts as texts (a code
// stays a code), numbers as numbers with the column's display format, dates
// as dates, yes/no as booleans; the first row holds the headers. Written to
// `path`, replacing it only once it is complete; throws AppError when it
// cannot be. The table's position does not move.
void exportSheet(db::Table& table, const QVector<CsvColumn>& columns, SheetKind kind, const QString& path);

}
