#pragma once
// What the terminal worker and the several-terminals tests agree on.
#include <QStringList>

namespace terminal_plan {

// The few cards every terminal moves and edits; the tests make them.
inline const QStringList kSharedCards{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                      QStringLiteral("T4")};
// Few bottles, so that unloads often reach for the last ones.
constexpr double kStartStock = 12;

// A terminal's report file holds one line per stored step, its fields
// separated by tabs, written once the step is committed:
//   m  JOURNAL_ID  CODE  QUANTITY          a movement (an unload negative)
//   r  MOVEMENT_ID  REVERSAL_ID            a reversal of its own movement
//   e  CODE  SCORE  GLASS  NOTE            an edit of the card
//   n  CODE  DESCRIPTION                   a new card
// and, at the end of a run that was not killed,
//   F  MOVEMENTS  RETRIES  BUSY  REVERSALS_REFUSED  UNLOADS_REFUSED
// where RETRIES counts edits written again after another terminal changed
// the card, BUSY the "database busy" refusals (each retried), and the last
// two the reversals and unloads refused for want of stock, which another
// terminal had taken since this one looked.
namespace line {
constexpr char Movement = 'm';
constexpr char Reversal = 'r';
constexpr char Edit = 'e';
constexpr char NewCard = 'n';
constexpr char Figures = 'F';
}

// On the standard output: "R" once the terminal has its tables open, and,
// when told to hold, "H<tab>CODE" while it holds inside a movement's
// transaction.
constexpr char kReady = 'R';
constexpr char kHolding = 'H';

// Where a terminal told to hold stops inside the movement's transaction.
enum class HoldPoint { None, AfterJournalRow, AfterCard };

}
