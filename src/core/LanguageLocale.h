#pragma once

class TranslationTable;

// On a machine whose locale is C or POSIX, which has no dates or numbers of
// any language, dates and numbers (the windows, the printouts, the preview
// and the exports) follow the locale of the table's "[CODICE_LINGUA]"
// instead: "21/12/2026" and "15,50" under Italian (English keeps C, which
// writes English with the day first). Any other locale the
// machine, or the program, set is kept. Returns whether the locale changed.
bool useLanguageLocale(const TranslationTable& table);
