#include "db/DateValue.h"

#include <cmath>

namespace db {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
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
    const double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * kMsPerDay);
    QDateTime at(kEpoch.addDays(qint64(whole)), QTime(0, 0));
    return at.addMSecs(ms);
}

QString daysToStored(double days)
{
    const QDateTime at = fromDays(days);
    if (!at.isValid())
        return {};
    if (at.time() == QTime(0, 0))
        return at.date().toString(Qt::ISODate);
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

double storedToDays(const QVariant& stored)
{
    if (stored.isNull())
        return 0.0;
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong
        || stored.typeId() == QMetaType::Int)
        return stored.toDouble();
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    if (text.size() == 10)
        return toDays(QDate::fromString(text, Qt::ISODate));
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return toDays(at);
}

double dayOnly(double days) { return std::floor(days); }

}
