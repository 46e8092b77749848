#pragma once
#include "core/TranslationTable.h"
#include "core/UserText.h"
#include "data/CardFilter.h"
#include "data/CardRules.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QString>

namespace data {

// The cellar's database and its five tables, with the card rules attached
// to them (calculated fields, new-card markup) and the translation table:
// what the program's windows and the command line's printouts both work on,
// with no window and no report. Each table carries the name the templates
// know it by as its object name.
class CellarTables {
public:
    CellarTables();
    ~CellarTables();
    CellarTables(const CellarTables&) = delete;
    CellarTables& operator=(const CellarTables&) = delete;

    // The data directory, with a trailing "/"; the start sets it once it
    // knows where the cellar is.
    const QString& dataDir() const { return m_dataDir; }
    void setDataDir(const QString& dir) { m_dataDir = dir; }

    db::Database& database() { return m_database; }
    db::Table& settings() { return m_settings; } // the one row of "Configurazione"
    db::Table& cards() { return m_cards; }
    db::Table& journal() { return m_journal; }
    db::Table& prints() { return m_prints; }   // the print catalogue
    db::Table& indexes() { return m_indexes; } // the catalogue's sort orders
    db::Query& lists() { return m_lists; }     // the lookup lists' query

    TranslationTable& translationTable() { return m_translationTable; }
    const TranslationTable& translationTable() const { return m_translationTable; }

    // Where guests read the wine list's web page (for the code printed for
    // the tables); the program sets it whenever the page's address changes.
    const QString& wineListPageAddress() const { return m_wineListPageAddress; }
    void setWineListPageAddress(const QString& address) { m_wineListPageAddress = address; }

    // The card filter that judges the cards while "Schede", or a user's own
    // view over its cards, is filtered: each user attaches its own when it
    // switches the filter on and detaches it when done. With none attached
    // every card passes.
    void attachCardFilter(CardFilter& filter);
    void attachCardFilter(CardFilter& filter, db::Table& cards);
    // Only the filter attached is taken off; another user's stays.
    void detachCardFilter(const CardFilter& filter);
    void detachCardFilter(const CardFilter& filter, db::Table& cards);
    // The mode of the filter attached, None without one.
    FilterMode cardFilterMode() const { return m_cardFilter ? m_cardFilter->mode() : FilterMode::None; }

    QString traduci(const QString& text) const;
    // A message with its arguments, in the language in use.
    QString traduci(const UserText& text) const;

private:
    void nameComponents();
    void attachTableEvents();
    void journalCalcFields(db::Table& journal);

    QString m_dataDir;
    // Declared before the tables and the query, so it closes after them.
    db::Database m_database;
    db::Table m_settings{m_database, QStringLiteral("Configurazione")};
    db::Table m_cards{m_database, QStringLiteral("Schede")};
    db::Table m_journal{m_database, QStringLiteral("Giornale")};
    db::Table m_prints{m_database, QStringLiteral("Stampe")};
    db::Table m_indexes{m_database, QStringLiteral("Indici")};
    db::Query m_lists{m_database};
    TranslationTable m_translationTable;
    CardRules m_cardRules;
    QString m_wineListPageAddress;
    const CardFilter* m_cardFilter = nullptr;
};

}
