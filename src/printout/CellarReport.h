#pragma once

class QString;

namespace data {
class CellarTables;
}
namespace db {
class Table;
}
namespace report {
class Report;
}

namespace printout {

// Gives `report` what every report, preview and designer session takes from
// the cellar: its tables under the names the templates bind ("Schede",
// "giornale", "intestazione", "CartaVini" the guests' wine list in its
// sections, "PaginaCarta" the address of its web page) and the translation of the engine's own
// captions. Called before each of them, so the current language applies; the
// table adapters are made once and live with the report.
void setUpReport(data::CellarTables& cellar, report::Report& report);
// The same with the cards read from `cards`, a view over the cellar's cards.
void setUpReport(data::CellarTables& cellar, report::Report& report, db::Table& cards);

// Loads the template `name` into `report` as the engine does (".frf" added,
// the current directory first, any case). A template made for the Windows
// program, or kept under a new name when the cellar was converted, is refused
// with a message that names it and says how to mend it.
void loadReportTemplate(report::Report& report, const QString& name);

}
