#pragma once
#include <QDate>
#include <QString>

// Fills the card table of a cellar database with `count` believable cards,
// the same ones for the same seed.
void generateCards(const QString& databasePath, int count, unsigned seed);

// The first and last day of the generated journal.
QDate firstJournalDay();
QDate lastJournalDay();

// Appends `rows` movements over ten years to the journal of a cellar
// database, the same ones for the same seed: loads and unloads of the cards
// the file holds (of made-up wines when it holds none), mostly whole days as
// the movement window writes them, some with a time of day, a few without a
// date.
void generateJournal(const QString& databasePath, int rows, unsigned seed);
