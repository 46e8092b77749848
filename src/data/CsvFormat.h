#pragma once
#include "db/Field.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace data {

// How a CSV file writes its fields. "Plain" is RFC 4180 (comma, dot, ISO
// dates, UTF-8); "for a spreadsheet" follows the locale, as a spreadsheet
// started in it reads a file it opens: its list and decimal separators, its
// short date format (with the year in full, so no century is guessed), and a
// byte-order mark so the text is taken as UTF-8.
struct CsvFlavour {
    QChar separator = u',';
    QChar decimalPoint = u'.';
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
    bool byteOrderMark = false;

    static CsvFlavour plain();
    static CsvFlavour spreadsheet(const QLocale& locale = QLocale());
};

// A text as one field: quoted when it holds the separator, a quote or a line
// break, and, when it starts as a formula would (=, +, -, @, a tab or a
// carriage return), quoted behind an apostrophe, so that a spreadsheet shows
// it as text and never runs it.
QString csvQuoted(const QString& text, QChar separator);
// A stored value of a column of `kind` as one field (dates as days since
// 30 December 1899, 0 or null for none).
QString csvField(const QVariant& value, db::FieldKind kind, const CsvFlavour& flavour);

// Reading fields back, as written by either flavour or by other programs.
// The text of a field with the apostrophe that keeps a formula from running
// taken off again.
QString csvFieldText(const QString& field);
// A number: blanks and a currency sign around it are ignored; a comma alone
// is a decimal comma; with both a dot and a comma, the last one is the
// decimal point and the other groups thousands. Empty text gives 0.
std::optional<double> parseCsvNumber(const QString& text);
// A day (days since 30 December 1899, 0 for empty text): ISO, the locale's
// short format, day/month/year with '/', '.' or '-', or a year alone
// (its last day, as cellar programs write a drinking window).
std::optional<double> parseCsvDate(const QString& text, const QLocale& locale = QLocale());
// Yes/no in English or Italian words, 1/0 or x; empty text is no.
std::optional<bool> parseCsvBoolean(const QString& text);

}
