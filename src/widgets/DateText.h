#pragma once
#include <QDate>
#include <QLocale>
#include <QString>

// Dates as a person types them into a date box: in the order of the locale's
// short format, with any separators ("15/06/2027", "15.6.27") or as digits
// only ("15062027", "150627"). Two-digit years fall in the century that puts
// them nearest to `today`: no more than 30 years ahead, otherwise in the past.
namespace datetext {

// The locale's short format with a four-digit year, as the box shows a date.
QString displayFormat(const QLocale& locale);

// The date typed, or an invalid date when the text names no existing day.
QDate parse(const QString& text, const QLocale& locale, const QDate& today);

// Whether a character may be typed into a date box at all.
bool mayType(QChar c);

}
