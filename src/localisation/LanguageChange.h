#pragma once
#include <QString>

class QWidget;
class TranslationTable;

// The help menu's change of language. The user picks a language file in a
// file dialog that opens on the shipped languages (shippedLanguageFolder, on
// the file of the language in use) and names the language of each file; the
// file replaces the table's content and is kept as dataDir + "language.ini"
// for the next start; then the new language's "[CARICO_LINGUA]" says so and
// offers to start the program again now. Windows already on screen keep their
// texts. Texts the chosen file lacks come from the closest language file in
// shippedLanguageFolder (fillFromShippedLanguage); the copy kept holds the
// chosen file's lines alone. Returns false when the user cancels; sets
// `restartNow` when the user asks for the new start at once.
// Throws AppError when the chosen file cannot be read (the table keeps its
// language) or "language.ini" cannot be written (the table already holds the
// new language; no confirmation).
bool changeLanguage(QWidget* parent, TranslationTable& table, const QString& dataDir,
                    const QString& shippedLanguageFolder, bool* restartNow = nullptr);

// The language a language file is written in, in that language ("Italiano"),
// from its "[CODICE_LINGUA]"; "" when the file names none or cannot be read.
QString languageOfFile(const QString& path);
