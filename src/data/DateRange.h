#pragma once

namespace data {

// A range of dates (days since 30 December 1899) that includes both ends; a
// zero end imposes nothing. An empty date reads as zero, so it passes a range
// with only a to-date and fails one with a from-date.
struct DateRange {
    double from = 0;
    double to = 0;

    bool contains(double day) const { return (from == 0 || day >= from) && (to == 0 || day <= to); }
};

}
