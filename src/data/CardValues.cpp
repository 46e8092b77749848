#include "data/CardValues.h"

#include "db/DateValue.h"
#include "db/Table.h"

#include <cmath>
#include <limits>

namespace data {
namespace {
constexpr qint64 kMsPerDay = 86400000;
}

int daysToDue(double due, const QDateTime& now)
{
    if (due == 0 || !std::isfinite(due))
        return kNoDueDate;
    // In whole milliseconds, so that a due date at the same time of day as
    // now gives its exact number of days rather than one less.
    const qint64 dueMs = std::llround(due * double(kMsPerDay));
    const qint64 nowMs = qint64(db::toDays(now.date())) * kMsPerDay + now.time().msecsSinceStartOfDay();
    const qint64 days = (dueMs - nowMs) / kMsPerDay; // truncates toward zero
    constexpr qint64 lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    return int(days < lowest ? lowest : days > highest ? highest : days);
}

void CardCalculatedFields::fill(db::Table& cards, const QDateTime& now)
{
    const std::vector<int>& column = m_columns.of(cards);
    cards.field(column[3]).setAsInteger(daysToDue(cards.field(column[0]).asDateTime(), now));
    const double value = cards.field(column[1]).asFloat() * cards.field(column[2]).asFloat();
    // Absurd magnitudes give no value rather than a row that cannot be read.
    if (std::isfinite(value))
        cards.field(column[4]).setAsFloat(value);
    else
        cards.field(column[4]).clear();
}

}
