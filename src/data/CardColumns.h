#pragma once
#include <array>

// The card table and the columns that the card rules and filters read, spelt
// as the schema spells them.
namespace data {

inline constexpr const char* kCardTable = "Schede";

// The text fields that the free-text search looks through, in the order in
// which they are joined.
inline constexpr std::array<const char*, 15> kSearchFields = {
    "Codice",    "Descrizione", "Composizione", "Anno",      "Gradi",    "Produttore",   "Fornitore", "Zona",
    "Regione",   "Gruppo",      "Tipologia",    "Capacita",  "Collocazione", "Degustazione", "Note",
};

// The columns that feed the seven lookup lists of the wine-card window, in the
// order in which the lists are rebuilt.
inline constexpr std::array<const char*, 7> kLookupFields = {
    "Gruppo", "Zona", "Produttore", "Fornitore", "Tipologia", "Capacita", "Regione",
};

}
