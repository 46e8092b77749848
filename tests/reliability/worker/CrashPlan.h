#pragma once
// What the crash worker and the crash test agree on.
#include <QDate>

namespace crash_plan {

// Every movement the worker records carries this day; the journal rows from
// before the test are older, so the rows written since the start are those of
// this day and later.
inline const QDate kWorkerDay(2026, 3, 10);
// The old rows lie in these years, and the worker purges up to a day in them
// (or shortly after), so a purge never reaches a row of its own.
constexpr int kFirstOldYear = 2001;
constexpr int kLastOldYear = 2010;
constexpr int kLastPurgeYear = 2012;

// Codes of the cards the worker adds: "N" followed by the trial's seed and a
// counter; every other card was there at the start.
constexpr char kNewCardPrefix = 'N';

// The letters the worker writes on its standard output, one per step: an
// upper-case letter when a step starts, the lower-case one once it is stored.
namespace step {
constexpr char Ready = 'R';
constexpr char Check = 'I';   // integrity check (the repair)
constexpr char Backup = 'B';  // backup copy
constexpr char Compact = 'K'; // compaction
constexpr char Open = 'O';    // connection and tables
constexpr char Movement = 'M';
constexpr char Edit = 'E';
constexpr char NewCard = 'N';
constexpr char Purge = 'P';
constexpr char Close = 'X';
}

}
