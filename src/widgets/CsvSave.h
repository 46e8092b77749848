#pragma once
#include "data/CsvExport.h"

#include <functional>

class QWidget;
class DBGrid;

// The files the rows a list or a printout shows can be saved as.
enum class RowsFile { CsvForSpreadsheet, CsvPlain, Xlsx, Ods };
inline constexpr RowsFile kRowsFiles[] = {RowsFile::CsvForSpreadsheet, RowsFile::CsvPlain, RowsFile::Xlsx,
                                          RowsFile::Ods};
// The menu entry's token ("[CSV_PER_FOGLIO]") and the action's object name
// suffix ("CsvSheet") of each.
QString rowsFileMenuToken(RowsFile file);
QString rowsFileName(RowsFile file);

// Asks for a file name (through the file dialogs) and saves the rows the
// table shows there, as CSV (for a spreadsheet or plain) or as a workbook.
// Cancelling the dialog saves nothing. A name without an extension gets the
// file's own.
void saveRowsAs(QWidget* parent, db::Table& table, const QVector<data::CsvColumn>& columns, RowsFile file,
                const std::function<QString(const QString&)>& translate, const QString& folder);
// The grid's columns with the titles it shows.
QVector<data::CsvColumn> gridCsvColumns(const DBGrid& grid);
