#pragma once

class TMainForm;

// Gives the main window's report component what every report, preview and
// designer session takes from the main window: its tables under the names the
// templates bind ("Schede", "giornale", "intestazione") and the translation of
// the engine's own captions. Called before each of them, so the current
// language applies; the table adapters are made once and live with the
// component.
void setUpReport(TMainForm& form);
