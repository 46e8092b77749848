/*
 * Turns a table's rows into CSV bytes and saves them, leaving the writing of single values to the
 * format functions. A list of columns drives it: for the journal, journalCsvColumns supplies
 * captions as tokens, and translatedColumns has to replace them before the export, which writes
 * headers and value texts as it finds them.
 */
#include "data/CsvExport.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"
#include "db/Table.h"

namespace data {

QByteArray csvOfRows(db::Table& table, const QVector<CsvColumn>& columns, const CsvFlavour& flavour)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QString text;
    QStringList fields;
    for (const CsvColumn& c : columns)
        fields << csvQuoted(c.header, flavour.separator, flavour.guardFormulas);
    text += fields.join(flavour.separator) + lineEnd;

    QVector<int> index;
    // Looked up once, ahead of the rows. A field the table lacks gets a negative index.
    for (const CsvColumn& c : columns)
        index << table.columnIndex(c.field);
    table.refreshCalculated();
    for (int row = 0; row < table.recordCount(); ++row) {
        fields.clear();
        for (int i = 0; i < columns.size(); ++i) {
            // The empty field keeps the later values under their own headers.
            if (index.at(i) < 0) {
                fields << QString();
                continue;
            }
            const QVariant value = table.valueAt(row, index.at(i));
            // Comes before the null handling of csvField, so an empty mark is written as no
            // instead of an empty field.
            if (columns.at(i).yesNoMark) {
                fields << csvField(markAsYesNo(value), db::FieldKind::Boolean, flavour);
                continue;
            }
            const auto& texts = columns.at(i).valueTexts;
            // A stored value without a text of its own is written as it is, by its column's kind.
            if (!texts.isEmpty() && texts.contains(value.toString()))
                fields << csvQuoted(texts.value(value.toString()), flavour.separator, flavour.guardFormulas);
            else
                fields << csvField(value, table.column(index.at(i)).kind, flavour);
        }
        text += fields.join(flavour.separator) + lineEnd;
    }
    QByteArray bytes = flavour.byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return bytes + text.toUtf8();
}

void exportCsv(db::Table& table, const QVector<CsvColumn>& columns, const CsvFlavour& flavour, const QString& path)
{
    // The bytes are complete before the write begins, so a failure while building them leaves the
    // file at the path untouched.
    writeFileSafely(path, csvOfRows(table, columns, flavour));
}

QVector<CsvColumn> journalCsvColumns()
{
    return {
        {QStringLiteral("Data"), QStringLiteral("[REP_DATA]"), {}},
        {QStringLiteral("Causale"),
         QStringLiteral("[CSV_CAUSALE]"),
         {{QStringLiteral("C"), QStringLiteral("[CARICO]")}, {QStringLiteral("S"), QStringLiteral("[SCARICO]")}}},
        {QStringLiteral("Codice"), QStringLiteral("[CODICE]"), {}},
        {QStringLiteral("Descrizione"), QStringLiteral("[DESCRIZIONE]"), {}},
        {QStringLiteral("Anno"), QStringLiteral("[ANNO]"), {}},
        {QStringLiteral("Quantita"), QStringLiteral("[QUANTITA]"), {}},
        {QStringLiteral("Prezzo_acq"), QStringLiteral("[PREZZO_ACQUISTO]"), {}},
        {QStringLiteral("Prezzo_ven"), QStringLiteral("[PREZZO_VENDITA]"), {}},
        // A correction of the stock, neither a purchase nor a sale.
        {QStringLiteral("Rettifica"), QStringLiteral("[GIO_RETTIFICA]"), {}, true},
    };
}

}

namespace data {

// Works on its own copy of the list. The keys of the value texts stay untranslated, because
// csvOfRows looks stored values up by them. The function must not be empty if there are columns,
// or the call throws.
QVector<CsvColumn> translatedColumns(QVector<CsvColumn> columns,
                                     const std::function<QString(const QString&)>& translate)
{
    for (CsvColumn& c : columns) {
        c.header = translate(c.header);
        for (auto it = c.valueTexts.begin(); it != c.valueTexts.end(); ++it)
            it.value() = translate(it.value());
    }
    return columns;
}

}
