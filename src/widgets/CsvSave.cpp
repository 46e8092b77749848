/*
 * Carries a chosen file format from the menu entry to the saved file. Two lookups give the
 * format's menu token and object name suffix; saveRowsAs then derives the extension and filter
 * from the same value, asks for a path and hands table and columns to the sheet or CSV exporter.
 * gridCsvColumns builds the column list for that call from what a grid shows.
 */
#include "widgets/CsvSave.h"

#include "data/SheetExport.h"
#include "os/FileDialogs.h"
#include "widgets/DBGrid.h"

#include <QFileInfo>

QString rowsFileMenuToken(RowsFile file)
{
    // The spreadsheet CSV breaks out to the final return, so the function has a result for a value
    // outside the enumeration too. A new format needs a case here, in rowsFileName and in
    // saveRowsAs.
    switch (file) {
    case RowsFile::CsvPlain: return QStringLiteral("[CSV_SEMPLICE]");
    case RowsFile::Xlsx: return QStringLiteral("[FOGLIO_XLSX]");
    case RowsFile::Ods: return QStringLiteral("[FOGLIO_ODS]");
    case RowsFile::CsvForSpreadsheet: break;
    }
    return QStringLiteral("[CSV_PER_FOGLIO]");
}

QString rowsFileName(RowsFile file)
{
    switch (file) {
    case RowsFile::CsvPlain: return QStringLiteral("CsvPlain");
    case RowsFile::Xlsx: return QStringLiteral("Xlsx");
    case RowsFile::Ods: return QStringLiteral("Ods");
    case RowsFile::CsvForSpreadsheet: break;
    }
    return QStringLiteral("CsvSheet");
}

void saveRowsAs(QWidget* parent, db::Table& table, const QVector<data::CsvColumn>& columns, RowsFile file,
                const std::function<QString(const QString&)>& translate, const QString& folder)
{
    const bool workbook = file == RowsFile::Xlsx || file == RowsFile::Ods;
    // For the two CSV formats this comes out as Ods, but it is read only where `workbook` is true.
    const data::SheetKind kind = file == RowsFile::Xlsx ? data::SheetKind::Xlsx : data::SheetKind::Ods;
    const QString extension = workbook ? data::sheetExtension(kind) : QStringLiteral("csv");
    const QString filter = workbook ? (file == RowsFile::Xlsx ? QStringLiteral("[FOGLIO_FILTRO_XLSX]")
                                                              : QStringLiteral("[FOGLIO_FILTRO_ODS]"))
                                    : QStringLiteral("[CSV_FILTRO]");
    // The pattern is added after translation, so translators supply only the description: for CSV
    // the filter ends in " (*.csv)".
    QString path = FileDialogs::current().saveFile(parent, translate(QStringLiteral("[CSV_ESPORTA]")), folder,
                                                   translate(filter) + QStringLiteral(" (*.") + extension + u')');
    if (path.isEmpty())
        return;
    // Whatever follows the last dot counts as an extension: "rows" becomes "rows.csv", while
    // "rows.old" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + extension;
    if (workbook)
        data::exportSheet(table, columns, kind, path);
    else
        data::exportCsv(
            table, columns,
            file == RowsFile::CsvForSpreadsheet ? data::CsvFlavour::spreadsheet() : data::CsvFlavour::plain(), path);
}

// Columns come in the model's order, with the title taken from its header data, so the file
// carries the same titles as the screen.
QVector<data::CsvColumn> gridCsvColumns(const DBGrid& grid)
{
    QVector<data::CsvColumn> columns;
    const TableModel* model = grid.tableModel();
    for (int i = 0; i < model->columns().size(); ++i)
        columns.append(
            {model->columns().at(i).field, model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), {}});
    return columns;
}
