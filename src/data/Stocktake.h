#pragma once
#include "core/UserText.h"
#include "data/CardSelection.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace data {

// Which cards a stocktake counts: those the selection takes whose cellar
// position begins with the prefix (any, when it is empty).
struct StocktakeCards {
    CardSelection selection;
    QString positionPrefix;
};

// One line of a count: a card of the cellar, or a code scanned that no card
// has (card 0).
struct StocktakeLine {
    qint64 id = 0;
    qint64 card = 0;
    QString code, name, vintage, position;
    double stock = 0; // the card's stock now
    std::optional<double> counted;
    // The stock the count is held against: the card's stock when it was
    // last counted, so a movement recorded meanwhile is not counted twice.
    double countedAgainst = 0;
    double purchasePrice = 0;
    bool gone = false; // the card has been deleted since the count began

    double expected() const { return counted ? countedAgainst : stock; }
    double difference() const { return counted ? *counted - countedAgainst : 0.0; }
    double value() const { return difference() * purchasePrice; }
};

// A count of the cellar's bottles, kept in the cellar from its start until
// it is posted or abandoned, so that it survives the program's end or a
// crash. There is one count at a time. Every change is stored at once.
class Stocktake {
public:
    explicit Stocktake(db::Database& database) : m_database(database) {}

    // Reads the count in progress; false when there is none.
    bool load();
    bool isOpen() const { return m_id != 0; }
    double day() const { return m_day; }
    QString description() const { return m_description; }
    bool showsExpected() const { return m_showExpected; }

    // Starts a count of the cards chosen, dated `day`, in one transaction.
    // `description` says in the user's words which cards it takes.
    // Returns how many cards it lists; refuses when a count is open.
    int start(const StocktakeCards& cards, double day, const QString& description, bool showExpected);

    // The lines: the cards by cellar position and name, then the codes no
    // card has. Read afresh from the cellar.
    std::vector<StocktakeLine> lines() const;

    // The count of a line typed; none to count it again.
    void setCount(qint64 line, std::optional<double> counted);
    // One bottle more of the card with this code (the first in cellar
    // order when several share it), or of a line apart for a code no card
    // of the count has. Returns the line counted.
    qint64 countScan(const QString& code);

    // Writes every difference of a counted card as a correction of its
    // stock dated the count's day, and ends the count, in one transaction.
    // Returns the number of corrections written. Refuses, with nothing
    // written, when a counted card has been deleted since.
    int post();
    // Ends the count without writing anything to the cards.
    void abandon();

private:
    void requireOpen() const;

    db::Database& m_database;
    qint64 m_id = 0;
    double m_day = 0;
    QString m_description;
    bool m_showExpected = true;
};

}
