#pragma once
#include "data/ColumnIndexes.h"

#include <QString>

namespace db {
class Table;
}

namespace data {

// What a card printout selects: each text that is not empty must equal the
// card's field exactly (same characters and case, blanks included), and with
// onlyWineList set the card must be on the wine list (an empty flag is false).
struct CardSelection {
    QString gruppo;
    QString fornitore;
    QString produttore;
    QString tipologia;
    bool onlyWineList = false;
};

class CardSelectionFilter {
public:
    // Judges the row that `cards` is reading or showing.
    bool accepts(const CardSelection& selection, db::Table& cards);

private:
    ColumnIndexes m_columns{std::array<const char*, 5>{"Gruppo", "Fornitore", "Produttore", "Tipologia", "Incarta"}};
};

}
