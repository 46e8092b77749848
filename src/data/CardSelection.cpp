/*
 * Applies a card selection in two forms that must agree: as a test on the table's current row, and
 * as an SQL condition with bound values. Both skip empty texts and require every remaining
 * criterion to hold. A change to one form therefore needs the same change in the other.
 */
#include "data/CardSelection.h"

#include "db/Table.h"

#include <QStringList>

namespace data {

bool CardSelectionFilter::accepts(const CardSelection& selection, db::Table& cards)
{
    const std::vector<int>& column = m_columns.of(cards);
    // Same order as the first five names in m_columns, because wanted[i] is compared with
    // column[i]; position 5 is the wine-list flag.
    const QString* wanted[] = {&selection.gruppo, &selection.fornitore, &selection.produttore, &selection.tipologia,
                               &selection.regione};
    for (int i = 0; i < 5; ++i)
        if (!wanted[i]->isEmpty() && cards.field(column[size_t(i)]).asString() != *wanted[i])
            return false;
    return !selection.onlyWineList || cards.field(column[5]).asBoolean();
}

QString CardSelection::sqlCondition(QVariantList& values, const QString& alias) const
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const std::pair<const char*, const QString*> wanted[] = {{"Gruppo", &gruppo},
                                                             {"Fornitore", &fornitore},
                                                             {"Produttore", &produttore},
                                                             {"Tipologia", &tipologia},
                                                             {"Regione", &regione}};
    QStringList terms;
    // Each term is added together with its value, so placeholders and values stay in step.
    for (const auto& [column, text] : wanted)
        if (!text->isEmpty()) {
            // Plain "=" compares the stored characters exactly, as the row rule does.
            terms << QStringLiteral("%1\"%2\" = ?").arg(prefix, QLatin1String(column));
            values << *text;
        }
    if (onlyWineList) {
        terms << QStringLiteral("%1\"Incarta\" = ?").arg(prefix);
        values << true;
    }
    // A condition that is never empty lets callers put it after WHERE, or add a further AND,
    // without a special case.
    return terms.isEmpty() ? QStringLiteral("1 = 1") : terms.join(QLatin1String(" AND "));
}

bool CardSelection::isEmpty() const
{
    return gruppo.isEmpty() && fornitore.isEmpty() && produttore.isEmpty() && tipologia.isEmpty() && regione.isEmpty()
           && !onlyWineList;
}

}
