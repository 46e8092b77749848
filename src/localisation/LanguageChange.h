#pragma once
#include <QString>

class QWidget;
class TranslationTable;

// The open dialog's choices: language files first (selected), then any file.
extern const char* const kLanguageFileFilter;

// The help menu's change of language. The user picks a language file; it
// replaces the table's content and is kept as dataDir + "language.ini" for the
// next start; then the new language's "[CARICO_LINGUA]" confirms it. Windows
// already on screen keep their texts. Texts the chosen file lacks come from
// the closest language file in shippedLanguageFolder (fillFromShippedLanguage);
// the copy kept holds the chosen file's lines alone. Returns false when the
// user cancels.
// Throws AppError when the chosen file cannot be read (the table keeps its
// language) or "language.ini" cannot be written (the table already holds the
// new language; no confirmation).
bool changeLanguage(QWidget* parent, TranslationTable& table, const QString& dataDir,
                    const QString& shippedLanguageFolder);
