#pragma once
#include "data/ColumnIndexes.h"

#include <QDateTime>

namespace db {
class Table;
}

namespace data {

// Pronto of a card without a due date.
inline constexpr int kNoDueDate = 9999;

// Whole days from `now` (date and time of day) to the due date `due` (days
// since 30 December 1899, 0 for none), truncated toward zero: negative once
// the due date has passed, 0 during the last day before it and on it.
int daysToDue(double due, const QDateTime& now);

// The calculated fields of a card row: Pronto from Scadenza, and Valore, the
// value of the stock (Quantita × Prezzo_Acq, an empty value counting as 0).
class CardCalculatedFields {
public:
    void fill(db::Table& cards, const QDateTime& now);

private:
    ColumnIndexes m_columns{std::array<const char*, 5>{"Scadenza", "Quantita", "Prezzo_Acq", "Pronto", "Valore"}};
};

}
