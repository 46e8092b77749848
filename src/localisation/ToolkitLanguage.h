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

// Where the installed toolkit keeps its translations.
QString toolkitTranslationsFolder();
