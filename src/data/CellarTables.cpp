#include "data/CellarTables.h"

#include "core/Clock.h"
#include "data/CardColumns.h"
#include "data/CsvExport.h"
#include "data/JournalEntry.h"
#include "data/TextSearch.h"
#include "db/DateValue.h"

#include <limits>

namespace data {

CellarTables::CellarTables()
{
    nameComponents();
    attachTableEvents();
}

// The tables and then the connection close as their members go.
CellarTables::~CellarTables() = default;

QString CellarTables::traduci(const QString& text) const { return m_translationTable.translate(text); }

QString CellarTables::traduci(const UserText& text) const
{
    return text.text([this](const QString& token) { return traduci(token); });
}

void CellarTables::attachCardFilter(CardFilter& filter) { attachCardFilter(filter, m_cards); }

void CellarTables::attachCardFilter(CardFilter& filter, db::Table& cards)
{
    filter.attachTo(cards);
    m_cardFilter = &filter;
}

void CellarTables::detachCardFilter(const CardFilter& filter) { detachCardFilter(filter, m_cards); }

void CellarTables::detachCardFilter(const CardFilter& filter, db::Table& cards)
{
    if (m_cardFilter != &filter)
        return;
    CardFilter::detachFrom(cards);
    m_cardFilter = nullptr;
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

// The components' own names, which the templates' data sets use.
void CellarTables::nameComponents()
{
    m_database.setObjectName(QStringLiteral("DB"));
    m_settings.setObjectName(QStringLiteral("intestazione"));
    m_cards.setObjectName(QStringLiteral("Schede"));
    m_journal.setObjectName(QStringLiteral("giornale"));
    m_prints.setObjectName(QStringLiteral("stampe"));
    m_indexes.setObjectName(QStringLiteral("indici"));
}

void CellarTables::attachTableEvents()
{
    m_cards.addCalculatedField(QStringLiteral("Pronto"), db::FieldKind::Integer);
    m_cards.addCalculatedField(QStringLiteral("Valore"), db::FieldKind::Float);
    m_cards.onNewRecord = [this](db::Table& t) { m_cardRules.newRecord(t, m_settings); };
    m_cards.onCalcFields = [this](db::Table& t) { m_cardRules.calcFields(t); };
    // Stock typed on a card is written to the journal as a correction dated
    // today, with the card, so the stock always equals its journal.
    m_cards.onPosting = {&stockChanges,
                         [](db::Table& t) { journalStockChange(t, db::dayOnly(db::toDays(Clock::current().now()))); }};
    m_cards.setRowText(&TextSearch::cardText);
    // Every card is held in memory, however many: the search and the list
    // work on all of them at every pass.
    m_cards.setCacheCapacity(std::numeric_limits<size_t>::max());
    m_journal.addCalculatedField(QStringLiteral("Nota_storno"), db::FieldKind::Text);
    m_journal.onCalcFields = [this](db::Table& t) { journalCalcFields(t); };
    m_cards.setSortedBy({QStringLiteral("[Descrizione] ASC")});
    // How bound controls and grids show the card's numbers (zero as nothing).
    for (const char* column : {"Quantita", "Scorta", "Punti1", "Punti2", "Punti3"})
        m_cards.setDisplayFormat(QLatin1String(column), QStringLiteral("#"));
    // A markup is a factor such as 1.8 or 1.125: shown rounded it would not
    // explain the selling price beside it, so it shows as stored.
    m_cards.setDisplayFormat(QStringLiteral("Ricarico"), QStringLiteral("0.##########;;#"));
    for (const char* column : {"Prezzo_Acq", "Prezzo_Ven", "Prezzo_Bic"})
        m_cards.setDisplayFormat(QLatin1String(column), QStringLiteral("0.00;;#"));
    // Messages about a field name it by the caption the windows show.
    for (const auto& c : kCardCaptions)
        m_cards.setDisplayLabel(QLatin1String(c.column), QLatin1String(c.token));
    // The journal's columns as its window and exports name them.
    for (const CsvColumn& c : journalCsvColumns())
        m_journal.setDisplayLabel(c.field, c.header);
    m_cards.setDisplayLabel(QStringLiteral("Valore"), QStringLiteral("[REP_VALORE]"));
    for (const auto& c : kSettingCaptions)
        m_settings.setDisplayLabel(QLatin1String(c.column), QLatin1String(c.token));
    m_prints.setSortedBy({QStringLiteral("[Ordine] ASC")});
    m_indexes.setSortedBy({QStringLiteral("[ID] ASC")});
}

}
