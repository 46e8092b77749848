#pragma once
#include <QString>

class TranslationTable;

// A data directory keeps its own copies of the language files, made when the
// directory was; texts added to the program later are missing from them.
// Fills every name `table` lacks from the shipped language file (a "*.lng" in
// `shippedLanguageFolder`) that shares the most texts with it, so an old
// Italian file gets the new Italian texts; a file sharing none (a language of
// the user's own) gets the English ones rather than bare tokens. Nothing is
// written: the user's file stays as it is, and the shipped texts of a newer
// version reach it at every start. A shipped file that cannot be read is
// passed over.
void fillFromShippedLanguage(TranslationTable& table, const QString& shippedLanguageFolder);
