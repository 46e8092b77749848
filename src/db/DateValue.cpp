#include "db/DateValue.h"

#include <cmath>

namespace db {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// Reads `count` ASCII digits at `at`; -1 when one is not a digit.
template <class Char>
int digits(const Char* at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const auto c = at[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + int(c - '0');
    }
    return value;
}

// The two shapes the program stores, "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss",
// read directly: dates are read for every row a table loads, and the general
// parser asks the system for the time zone each time. NaN for any other text.
template <class Char>
double isoToDays(const Char* text, qsizetype size)
{
    if ((size != 10 && size != 19) || text[4] != '-' || text[7] != '-')
        return NAN;
    const QDate day(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    // A failed month or day makes the QDate invalid by itself, but -1 is a year QDate accepts, so
    // the year is tested again.
    if (!day.isValid() || digits(text, 4) < 0)
        return NAN;
    if (size == 10)
        return toDays(day);
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return NAN;
    const int h = digits(text + 11, 2), m = digits(text + 14, 2), sec = digits(text + 17, 2);
    if (h < 0 || m < 0 || sec < 0 || !QTime::isValid(h, m, sec))
        return NAN;
    // 18:00:00 gives 64800 * 1000 / 86400000 = 0.75.
    return toDays(day) + (h * 3600 + m * 60 + sec) * 1000 / kMsPerDay;
}

}

double toDays(const QDate& day) { return day.isValid() ? double(kEpoch.daysTo(day)) : 0.0; }

double toDays(const QDateTime& when)
{
    if (!when.isValid())
        return 0.0;
    return toDays(when.date()) + when.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime fromDays(double days)
{
    if (days == 0.0 || !std::isfinite(days))
        return {};
    // floor keeps the fraction positive for dates before the first day too: -1.25 gives whole -2
    // and 0.75, which is 28 December 1899 at 18:00.
    const double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * kMsPerDay);
    QDateTime at(kEpoch.addDays(qint64(whole)), QTime(0, 0));
    return at.addMSecs(ms);
}

QString daysToStored(double days)
{
    if (days == 0.0 || !std::isfinite(days))
        return {};
    // The day and the time of day apart: a local date-time would look the
    // time zone up for every value written (an import writes a million).
    const double whole = std::floor(days);
    const qint64 ms = std::llround((days - whole) * kMsPerDay);
    const QDate day = kEpoch.addDays(qint64(whole) + ms / qint64(kMsPerDay));
    if (!day.isValid())
        return {};
    const int time = int(ms % qint64(kMsPerDay));
    if (time == 0)
        return day.toString(Qt::ISODate);
    return day.toString(Qt::ISODate) + u' '
           + QTime::fromMSecsSinceStartOfDay(time).toString(QStringLiteral("HH:mm:ss"));
}

double storedToDays(const QVariant& stored)
{
    if (stored.isNull())
        return 0.0;
    // A number is taken as the day count itself.
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong
        || stored.typeId() == QMetaType::Int)
        return stored.toDouble();
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    if (const double days = isoToDays(text.utf16(), text.size()); !std::isnan(days))
        return days;
    if (text.size() == 10)
        return toDays(QDate::fromString(text, Qt::ISODate));
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return toDays(at);
}

double storedTextToDays(const char* utf8, qsizetype size)
{
    const double days = isoToDays(utf8, size);
    // The fallback also handles blanks around the text and the ISO form with a T between day and
    // time.
    return std::isnan(days) ? storedToDays(QString::fromUtf8(utf8, size)) : days;
}

double dayOnly(double days) { return std::floor(days); }

}
