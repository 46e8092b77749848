#pragma once
#include <array>

// The card table and the columns that the card rules and filters read, spelt
// as the schema spells them.
namespace data {

inline constexpr const char* kCardTable = "Schede";
inline constexpr const char* kJournalTable = "Giornale";

// The text fields that the free-text search looks through, in the order in
// which they are joined.
inline constexpr std::array<const char*, 15> kSearchFields = {
    "Codice",  "Descrizione", "Composizione", "Anno",     "Gradi",        "Produttore",   "Fornitore", "Zona",
    "Regione", "Gruppo",      "Tipologia",    "Capacita", "Collocazione", "Degustazione", "Note",
};

struct ColumnCaption {
    const char* column;
    const char* token;
};

// Each column of a card with the caption token that the card window shows
// beside it, so that a message about the column names it as the user sees it.
inline constexpr std::array<ColumnCaption, 27> kCardCaptions = {{
    {"Codice", "[CODICE]"},
    {"Descrizione", "[DESCRIZIONE]"},
    {"Composizione", "[VITIGNO]"},
    {"Anno", "[ANNO]"},
    {"Gradi", "[GRADI]"},
    {"Produttore", "[PRODUTTORE]"},
    {"Fornitore", "[FORNITORE]"},
    {"Zona", "[ZONA]"},
    {"Regione", "[REGIONE]"},
    {"Gruppo", "[GRUPPO]"},
    {"Tipologia", "[TIPOLOGIA]"},
    {"Capacita", "[CONTENITORE]"},
    {"Collocazione", "[POSIZIONE]"},
    {"Quantita", "[QUANTITA]"},
    {"Prezzo_Acq", "[PREZZO_ACQUISTO]"},
    {"Ricarico", "[RICARICO]"},
    {"Prezzo_Ven", "[PREZZO_VENDITA]"},
    {"Prezzo_Bic", "[BICCHIERE]"},
    {"Incarta", "[CARTA_VINI]"},
    {"Ultimo_carico", "[DATA_UCARICO]"},
    {"Scadenza", "[SCADENZA]"},
    {"Scorta", "[SOTTOSCORTA]"},
    {"Degustazione", "[DEGUSTAZIONE]"},
    {"Punti1", "[PUNTI1]"},
    {"Punti2", "[PUNTI2]"},
    {"Punti3", "[PUNTI3]"},
    {"Note", "[ANNOTAZIONI]"},
}};

// The two settings of the configuration row, as the maintenance window shows them.
inline constexpr std::array<ColumnCaption, 2> kSettingCaptions = {{
    {"Utente", "[UTENTE]"},
    {"Ricarico", "[RICARICO]"},
}};

// The columns that feed the seven lookup lists of the wine-card window, in the
// order in which the lists are rebuilt.
inline constexpr std::array<const char*, 7> kLookupFields = {
    "Gruppo", "Zona", "Produttore", "Fornitore", "Tipologia", "Capacita", "Regione",
};

}
