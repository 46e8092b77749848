#pragma once
#include <QString>
#include <QVariant>

namespace report {

// Turns an expression's value into the text printed.
//
// Numbers take a pattern in sections "positive;negative;zero": '0' a digit
// always shown, '#' a digit shown when significant, '.' the decimal point, ','
// anywhere in the whole part groups thousands, text in quotes and any other
// character printed as written ("0.00;;#" prints zero as nothing; "#,##0.00 €").
// An empty negative section uses the first one with a minus sign. Decimal and
// group separators are the locale's.
// Dates take a Qt date pattern ("dd/MM/yyyy", "d MMMM yyyy", "HH:mm").
// Yes/no values take "text if yes;text if no".
// Without a pattern: numbers as short as they are exact, dates in the locale's
// short form with a four-digit year, yes/no as 1 or 0.
QString formatValue(const QVariant& value, const QString& pattern = {});

QString formatNumber(double value, const QString& pattern);

}
