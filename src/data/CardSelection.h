#pragma once
#include "data/ColumnIndexes.h"

#include <QString>
#include <QVariantList>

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
    QString regione; // the print selection leaves it empty; the charts offer it

    // The same rule as a condition on the columns of "Schede" (qualified by
    // `alias` when not empty), its texts appended to `values` as bound
    // parameters; "1 = 1" when nothing is selected.
    QString sqlCondition(QVariantList& values, const QString& alias = {}) const;
    bool isEmpty() const;
};

class CardSelectionFilter {
public:
    // Judges the row that `cards` is reading or showing.
    bool accepts(const CardSelection& selection, db::Table& cards);

private:
    ColumnIndexes m_columns{
        std::array<const char*, 6>{"Gruppo", "Fornitore", "Produttore", "Tipologia", "Regione", "Incarta"}};
};

}
