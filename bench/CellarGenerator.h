#pragma once
#include "db/Statement.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Database;
}

// Fills the card table of a cellar database with `count` believable cards,
// the same ones for the same seed.
void generateCards(const QString& databasePath, int count, unsigned seed);

// The realistic cards: the variety of a cellar kept for years (about half
// the descriptions distinct, thousands of producers, notes of some sixty
// characters, half the descriptions beyond ASCII, a third with a note).
void generateRealisticCards(const QString& databasePath, int count, unsigned seed);
// A journal of `rows` movements of the file's cards in the order of their
// days, as the movement window writes them day after day.
void generateChronologicalJournal(const QString& databasePath, int rows, unsigned seed);

// The first and last day of the generated journal.
QDate firstJournalDay();
QDate lastJournalDay();

// Appends `rows` movements over ten years to the journal of a cellar
// database, the same ones for the same seed: loads and unloads of the cards
// the file holds (of made-up wines when it holds none), mostly whole days as
// the movement window writes them, some with a time of day, a few without a
// date.
void generateJournal(const QString& databasePath, int rows, unsigned seed);

// A card as the journal's rows name it.
struct JournalWine {
    QString code, name, year;
    double purchase = 0, sale = 0;
};
// The cards of the open cellar, in the order of their IDs.
std::vector<JournalWine> journalWines(db::Database& database);

// Writes the journal's rows one by one, within the caller's transaction.
class JournalWriter {
public:
    explicit JournalWriter(db::Database& database);
    void write(bool load, const QVariant& date, const JournalWine& wine, int bottles);

private:
    db::Statement m_insert;
};
