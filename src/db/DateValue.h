#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// Dates as the program handles them: days since 30 December 1899 with the time
// of day as the fraction; 0 means no date. Stored as ISO 8601 text.
double toDays(const QDateTime& when);
double toDays(const QDate& day);
QDateTime fromDays(double days);                           // invalid for 0
QString daysToStored(double days);                         // "" for 0
double storedToDays(const QVariant& stored);               // 0 for NULL or unreadable text
double storedTextToDays(const char* utf8, qsizetype size); // the same for stored text
double dayOnly(double days);                               // the day without its time

}
