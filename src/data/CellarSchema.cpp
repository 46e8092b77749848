/*
 * Names the five tables, and the columns of each, that a database must have to be taken for a
 * cellar. It only builds the list, afresh on each call; checking a database against it is left to
 * the caller.
 */
#include "data/CellarSchema.h"

namespace data {

QList<db::RequiredTable> cellarTables()
{
    auto columns = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* name : names)
            list << QLatin1String(name);
        return list;
    };
    // The price columns are spelled Prezzo_Acq and Prezzo_Ven in Schede but Prezzo_acq and
    // Prezzo_ven in Giornale; keep each as it is.
    return {
        {QStringLiteral("Configurazione"), columns({"Utente", "Ricarico"})},
        {QStringLiteral("Schede"),
         columns({"ID",        "Codice",     "Descrizione",  "Composizione", "Anno",       "Gradi",    "Produttore",
                  "Fornitore", "Zona",       "Regione",      "Gruppo",       "Tipologia",  "Capacita", "Collocazione",
                  "Quantita",  "Prezzo_Acq", "Ricarico",     "Prezzo_Ven",   "Prezzo_Bic", "Incarta",  "Ultimo_carico",
                  "Scadenza",  "Scorta",     "Degustazione", "Punti1",       "Punti2",     "Punti3",   "Note"})},
        {QStringLiteral("Giornale"),
         columns({"ID", "Causale", "Data", "Codice", "Descrizione", "Anno", "Quantita", "Prezzo_acq", "Prezzo_ven"})},
        {QStringLiteral("Stampe"), columns({"ID", "Stampa", "Ordine", "Tracciato", "Ordinamento", "Selezione"})},
        {QStringLiteral("Indici"), columns({"ID", "Indice", "Ordine"})},
    };
}

}
