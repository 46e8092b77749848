/*
 * Lets the user save a table's rows as CSV: gridCsvColumns() describes a grid's columns in the
 * form the export takes, and saveCsvAs() settles the path and hands table, columns and flavour to
 * data::exportCsv.
 */
#include "widgets/CsvSave.h"

#include "os/FileDialogs.h"
#include "widgets/DBGrid.h"

#include <QFileInfo>

void saveCsvAs(QWidget* parent, db::Table& table, const QVector<data::CsvColumn>& columns, bool forSpreadsheet,
               const std::function<QString(const QString&)>& translate, const QString& folder)
{
    QString path = FileDialogs::current().saveFile(parent, translate(QStringLiteral("[CSV_ESPORTA]")), folder,
                                                   translate(QStringLiteral("[CSV_FILTRO]"))
                                                       + QStringLiteral(" (*.csv)"));
    if (path.isEmpty())
        return;
    // QFileInfo::suffix() is whatever follows the last dot, so "stock" becomes "stock.csv" while
    // "stock.old" counts as having an extension and stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    data::exportCsv(table, columns, forSpreadsheet ? data::CsvFlavour::spreadsheet() : data::CsvFlavour::plain(), path);
}

QVector<data::CsvColumn> gridCsvColumns(const DBGrid& grid)
{
    QVector<data::CsvColumn> columns;
    const TableModel* model = grid.tableModel();
    for (int i = 0; i < model->columns().size(); ++i)
        columns.append(
            {model->columns().at(i).field, model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), {}});
    return columns;
}
