#pragma once
#include "core/TranslationTable.h"
#include "core/UserText.h"
#include "data/CardFilter.h"
#include "data/CardRules.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QString>
#include <functional>

namespace data {

// The cellar's database and its five tables, with the card rules attached
// to them (calculated fields, new-card markup) and the translation table: what the program's windows and the command
// line's printouts both work on, with no window and no report.
class CellarTables {
public:
    CellarTables();
    ~CellarTables();
    CellarTables(const CellarTables&) = delete;
    CellarTables& operator=(const CellarTables&) = delete;

    QString DataDir; // the data directory, with a trailing "/"

    db::Database DB;
    db::Table intestazione{DB, QStringLiteral("Configurazione")};
    db::Table Schede{DB, QStringLiteral("Schede")};
    db::Table giornale{DB, QStringLiteral("Giornale")};
    db::Table stampe{DB, QStringLiteral("Stampe")};
    db::Table indici{DB, QStringLiteral("Indici")};
    db::Query Liste{DB};

    TranslationTable translationTable;
    CardRules cardRules;
    // Where guests read the wine list's web page (for the code printed for
    // the tables); the program sets it once the page's service exists.
    std::function<QString()> wineListPageAddress;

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
    const FilterMode& cardFilterMode() const { return m_cardFilterMode; }

    QString traduci(const QString& text) const;
    // A message with its arguments, in the language in use.
    QString traduci(const UserText& text) const;

private:
    void attachTableEvents();
    void journalCalcFields(db::Table& journal);

    const CardFilter* m_cardFilter = nullptr;
    FilterMode m_cardFilterMode = FilterMode::None;
};

}
