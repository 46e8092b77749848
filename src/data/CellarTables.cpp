#include "data/CellarTables.h"

#include "core/Clock.h"
#include "data/CardColumns.h"
#include "data/CsvExport.h"
#include "data/JournalEntry.h"
#include "data/TextSearch.h"
#include "db/DateValue.h"

#include <limits>

namespace data {

CellarTables::CellarTables() { attachTableEvents(); }

// The tables and then the connection close as their members go.
CellarTables::~CellarTables() = default;

QString CellarTables::traduci(const QString& text) const { return translationTable.translate(text); }

QString CellarTables::traduci(const UserText& text) const
{
    return text.text([this](const QString& token) { return traduci(token); });
}

void CellarTables::attachCardFilter(CardFilter& filter) { attachCardFilter(filter, Schede); }

void CellarTables::attachCardFilter(CardFilter& filter, db::Table& cards)
{
    filter.attachTo(cards);
    m_cardFilter = &filter;
    m_cardFilterMode = filter.mode();
}

void CellarTables::detachCardFilter(const CardFilter& filter) { detachCardFilter(filter, Schede); }

void CellarTables::detachCardFilter(const CardFilter& filter, db::Table& cards)
{
    if (m_cardFilter != &filter)
        return;
    CardFilter::detachFrom(cards);
    m_cardFilter = nullptr;
    m_cardFilterMode = FilterMode::None;
}

void CellarTables::journalCalcFields(db::Table& journal)
{
    // Printouts name a reversal and the movement it reversed as such; their
    // quantities are netted out by the templates themselves.
    const char* token = !journal.field(QStringLiteral("Storno")).isNull()     ? "[REP_STORNO]"
                        : !journal.field(QStringLiteral("Stornato")).isNull() ? "[REP_STORNATO]"
                                                                              : nullptr;
    journal.field(QStringLiteral("Nota_storno")).setAsString(token ? traduci(QLatin1String(token)) : QString());
}

void CellarTables::attachTableEvents()
{
    Schede.addCalculatedField(QStringLiteral("Pronto"), db::FieldKind::Integer);
    Schede.addCalculatedField(QStringLiteral("Valore"), db::FieldKind::Float);
    Schede.onNewRecord = [this](db::Table& t) { cardRules.newRecord(t, intestazione); };
    Schede.onCalcFields = [this](db::Table& t) { cardRules.calcFields(t); };
    // Stock typed on a card is written to the journal as a correction dated
    // today, with the card, so the stock always equals its journal.
    Schede.onPosting = {&stockChanges,
                        [](db::Table& t) { journalStockChange(t, db::dayOnly(db::toDays(Clock::current().now()))); }};
    Schede.setRowText(&TextSearch::cardText);
    // Every card is held in memory, however many: the search and the list
    // work on all of them at every pass.
    Schede.setCacheCapacity(std::numeric_limits<size_t>::max());
    giornale.addCalculatedField(QStringLiteral("Nota_storno"), db::FieldKind::Text);
    giornale.onCalcFields = [this](db::Table& t) { journalCalcFields(t); };
    Schede.setSortedBy({QStringLiteral("[Descrizione] ASC")});
    // How bound controls and grids show the card's numbers (zero as nothing).
    for (const char* column : {"Quantita", "Scorta", "Punti1", "Punti2", "Punti3"})
        Schede.setDisplayFormat(QLatin1String(column), QStringLiteral("#"));
    // A markup is a factor such as 1.8 or 1.125: shown rounded it would not
    // explain the selling price beside it, so it shows as stored.
    Schede.setDisplayFormat(QStringLiteral("Ricarico"), QStringLiteral("0.##########;;#"));
    for (const char* column : {"Prezzo_Acq", "Prezzo_Ven", "Prezzo_Bic"})
        Schede.setDisplayFormat(QLatin1String(column), QStringLiteral("0.00;;#"));
    // Messages about a field name it by the caption the windows show.
    for (const auto& c : kCardCaptions)
        Schede.setDisplayLabel(QLatin1String(c.column), QLatin1String(c.token));
    // The journal's columns as its window and exports name them.
    for (const CsvColumn& c : journalCsvColumns())
        giornale.setDisplayLabel(c.field, c.header);
    Schede.setDisplayLabel(QStringLiteral("Valore"), QStringLiteral("[REP_VALORE]"));
    for (const auto& c : kSettingCaptions)
        intestazione.setDisplayLabel(QLatin1String(c.column), QLatin1String(c.token));
    stampe.setSortedBy({QStringLiteral("[Ordine] ASC")});
    indici.setSortedBy({QStringLiteral("[ID] ASC")});
}

}
