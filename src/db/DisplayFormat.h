#pragma once
#include <QString>
#include <QVariant>

namespace db {

// The display formats of the cellar's numbers: "#" a whole number, rounded;
// "0.00;;#" two decimals; "0.##;;#" up to two decimals (as many as there are
// '#'), without trailing zeros;
// "0;;#" a whole number. Zero shows as an empty text in all of them; decimals
// use the system's separator.
QString formatNumber(double value, const QString& format);

// How a stored value shows in a bound control or a grid cell when not edited.
QString displayValue(const QVariant& value, const QString& format, bool isDate);

// Parses a number typed by the user: '.' or ',' as the decimal separator, an
// optional sign, blanks around it ignored. Returns false for anything else.
bool parseNumber(const QString& text, double* value);

}
