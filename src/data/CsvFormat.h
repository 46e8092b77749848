#pragma once
#include "db/Field.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace data {

// How a CSV file writes its fields. "Plain" is RFC 4180 (comma, dot, ISO
// dates, TRUE and FALSE, UTF-8, every text as it is); "for a spreadsheet"
// follows the locale, as a spreadsheet started in it reads a file it opens:
// its list and decimal separators, its short date format (with the year in
// full, so no century is guessed), yes/no as 1 and 0 (which every language's
// spreadsheet reads), a byte-order mark so the text is taken as UTF-8, and
// texts that would run as formulas guarded.
struct CsvFlavour {
    QChar separator = u',';
    QChar decimalPoint = u'.';
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
    bool byteOrderMark = false;
    bool guardFormulas = false;
    QString yes = QStringLiteral("TRUE"), no = QStringLiteral("FALSE");

    static CsvFlavour plain();
    static CsvFlavour spreadsheet(const QLocale& locale = QLocale());
};

// A text as one field: quoted when it holds the separator, a quote or a line
// break. With `guard`, a text a spreadsheet would run as a formula (its first
// character other than a blank is =, +, - or @, or it starts with a tab or a
// carriage return) and a text that starts with an apostrophe are quoted
// behind an apostrophe, so that the spreadsheet shows them as text.
QString csvQuoted(const QString& text, QChar separator, bool guard = false);
// The text of a quoted field with that apostrophe taken off again.
QString csvGuardRemoved(const QString& field);
// A stored value of a column of `kind` as one field (dates as days since
// 30 December 1899, 0 or null for none).
QString csvField(const QVariant& value, db::FieldKind kind, const CsvFlavour& flavour);

// Yes/no in the words of the common languages' spreadsheets (TRUE, VERO,
// WAHR…), yes/no/sì, 1/0 or x; empty text is no.
std::optional<bool> parseCsvBoolean(const QString& text);

}
