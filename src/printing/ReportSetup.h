#pragma once

class QString;
class CellarContext;

// Gives the context's report component what every report, preview and
// designer session takes from the context: its tables under the names the
// templates bind ("Schede", "giornale", "intestazione", and "CartaVini", the
// guests' wine list in its sections) and the translation of
// the engine's own captions. Called before each of them, so the current
// language applies; the table adapters are made once and live with the
// component.
void setUpReport(CellarContext& context);

// Loads the template `name` into the report component as the engine does
// (".frf" added, the current directory first, any case). A template made for
// the Windows program, or kept under a new name when the cellar was
// converted, is refused with a message that names it and says how to mend it.
void loadReportTemplate(CellarContext& context, const QString& name);
