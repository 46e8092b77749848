#pragma once

namespace db {
class Database;
class Table;
}

// Deletes from the movement journal every row dated on or before `day` (a
// date-time in days since 30 December 1899; its time of day is ignored) and
// every row without a date, as one statement in one transaction: either every
// such row goes or, on a failure, none does. The tables over the journal
// re-read their rows afterwards. Returns the number of rows deleted; a day
// of 0 (no date) deletes nothing.
int purgeJournal(db::Database& database, double day);

// The purge as a person asks for it, then its notice to `journal`, the
// table that shows the journal: it reads its rows again from its first.
int purgeJournal(db::Table& journal, double day);

// The number of rows that purgeJournal would delete for the same day.
int countJournalToPurge(db::Database& database, double day);
