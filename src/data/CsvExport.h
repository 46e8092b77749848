#pragma once
#include "data/CsvFormat.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace db {
class Table;
}

namespace data {

// A column of an export: the table's field and the header written for it.
// A text field's stored values may be written as other texts (a movement's
// kind "C" as the word for a load). A mark stored as 1 or nothing (the
// journal's adjustment mark) is written as yes or no, as a yes/no field is.
struct CsvColumn {
    QString field;
    QString header;
    QHash<QString, QString> valueTexts;
    bool yesNoMark = false;
};

// The value of a mark column as a yes/no field's: empty reads as no.
inline QVariant markAsYesNo(const QVariant& value) { return QVariant(!value.isNull() && value.toBool()); }

// The rows the table shows, in its order and through its record filter, as
// CSV text: the headers, then one line per row (CRLF line ends, as RFC 4180
// and spreadsheets have them). The table's position does not move.
QByteArray csvOfRows(db::Table& table, const QVector<CsvColumn>& columns, const CsvFlavour& flavour);
// The same written to `path`, replacing it only once it is complete.
void exportCsv(db::Table& table, const QVector<CsvColumn>& columns, const CsvFlavour& flavour, const QString& path);

// The journal's columns with their caption tokens, and its kinds of movement
// with theirs, for an export of the journal.
QVector<CsvColumn> journalCsvColumns();
// The headers and value texts put through `translate`.
QVector<CsvColumn> translatedColumns(QVector<CsvColumn> columns,
                                     const std::function<QString(const QString&)>& translate);

}
