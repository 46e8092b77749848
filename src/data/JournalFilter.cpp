/*
 * Limits a journal table to the chosen days through a callback holding this object, which must
 * therefore outlive its attachment.
 */
#include "data/JournalFilter.h"

#include "db/Table.h"

namespace data {

void JournalFilter::attachTo(db::Table& journal)
{
    journal.setRecordFilter([this](db::Table& t) { return accepts(t); });
}

void JournalFilter::detachFrom(db::Table& journal) { journal.setRecordFilter({}); }

bool JournalFilter::accepts(db::Table& journal) const
{
    return m_days.contains(journal.field(QStringLiteral("Data")).asDateTime());
}

}
