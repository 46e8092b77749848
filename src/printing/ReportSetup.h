#pragma once

class TMainForm;

// Offers the main window's tables to its report component under the names the
// templates bind: "Schede", "giornale" and "intestazione". Called before every
// report is prepared; the adapters are made once and live with the component.
void offerTablesToReport(TMainForm& form);
