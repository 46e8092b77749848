#pragma once
#include "data/CsvExport.h"

#include <functional>

class QWidget;
class DBGrid;

// Asks for a file name (through the file dialogs) and saves the rows the
// table shows there as CSV, for a spreadsheet or plain. Cancelling the
// dialog saves nothing. A name without an extension gets ".csv".
void saveCsvAs(QWidget* parent, db::Table& table, const QVector<data::CsvColumn>& columns, bool forSpreadsheet,
               const std::function<QString(const QString&)>& translate, const QString& folder);
// The grid's columns with the titles it shows.
QVector<data::CsvColumn> gridCsvColumns(const DBGrid& grid);
