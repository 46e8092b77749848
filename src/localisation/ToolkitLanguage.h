#pragma once
#include <QString>

class TranslationTable;

// The toolkit's own texts (the file dialogs, the edit boxes' context menus,
// the standard buttons) in the language of the table: the language file
// names its code under "[CODICE_LINGUA]" ("it"), and the toolkit's
// translation of that code is loaded from `folder`, replacing the one loaded
// before. Without a code, or without the toolkit's translation for it (the
// package of the toolkit's translations missing), those texts stay English.
// Returns whether a translation is in use.
bool useToolkitLanguage(const TranslationTable& table, const QString& folder);

// On a machine whose locale is C or POSIX, which has no dates or numbers of
// any language, dates and numbers (the windows, the printouts, the preview
// and the exports) follow the locale of the table's "[CODICE_LINGUA]"
// instead: "21/12/2026" and "15,50" under Italian (English keeps C, which
// writes English with the day first). Any other locale the
// machine, or the program, set is kept. Returns whether the locale changed.
bool useLanguageLocale(const TranslationTable& table);

// Where the installed toolkit keeps its translations.
QString toolkitTranslationsFolder();
