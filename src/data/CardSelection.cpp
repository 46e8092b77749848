#include "data/CardSelection.h"

#include "db/Table.h"

namespace data {

bool CardSelectionFilter::accepts(const CardSelection& selection, db::Table& cards)
{
    const std::vector<int>& column = m_columns.of(cards);
    const QString* wanted[] = {&selection.gruppo, &selection.fornitore, &selection.produttore, &selection.tipologia};
    for (int i = 0; i < 4; ++i)
        if (!wanted[i]->isEmpty() && cards.field(column[size_t(i)]).asString() != *wanted[i])
            return false;
    return !selection.onlyWineList || cards.field(column[4]).asBoolean();
}

}
