#pragma once
#include "data/DateRange.h"

namespace db {
class Table;
}

namespace data {

// The journal filter of a journal printout: the rows of the days chosen,
// which its user sets once they are confirmed; it reads no window. Until
// then every row passes.
class JournalFilter {
public:
    void setDays(const DateRange& days) { m_days = days; }
    const DateRange& days() const { return m_days; }

    // Makes this the record filter of `journal`.
    void attachTo(db::Table& journal);
    // Takes whichever filter is attached off `journal`: every row passes.
    static void detachFrom(db::Table& journal);

    bool accepts(db::Table& journal) const;

private:
    DateRange m_days;
};

}
