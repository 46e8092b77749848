#include "localisation/LanguageChange.h"

#include "core/Errors.h"
#include "core/ShippedLanguage.h"
#include "core/TranslationTable.h"
#include "os/ApplicationTitle.h"
#include "os/FileDialogs.h"
#include "os/MessageBox.h"

#include <QDir>
#include <QLocale>

namespace {

QString codeOf(const TranslationTable& table) { return table.valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed(); }

// The shipped file of the language in use, for the dialog to start on.
QString fileOfLanguage(const QString& folder, const QString& code)
{
    if (code.isEmpty())
        return {};
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name)) {
        const QString path = QDir(folder).filePath(name);
        TranslationTable shipped;
        try {
            shipped.load(path);
        } catch (const AppError&) {
            continue;
        }
        if (codeOf(shipped).compare(code, Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

}

QString languageOfFile(const QString& path)
{
    TranslationTable file;
    try {
        file.load(path);
    } catch (const AppError&) {
        return {};
    }
    const QString code = codeOf(file);
    const QLocale language(code);
    if (code.isEmpty() || language.language() == QLocale::C)
        return {};
    // The name without a country: "English", not "American English".
    QString name = language.language() == QLocale::English ? QStringLiteral("English") : language.nativeLanguageName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

bool changeLanguage(QWidget* parent, TranslationTable& table, const QString& dataDir,
                    const QString& shippedLanguageFolder, bool* restartNow)
{
    const auto tr = [&table](const char* token, const char* english) {
        return UserText(token, english).text([&table](const QString& t) { return table.translate(t); });
    };
    // "*" rather than "*.*": on this platform "*.*" would hide files without a dot.
    const QString filter = tr("[LINGUA_FILTRO]", "Language files") + QStringLiteral(" (*.lng);;")
                           + tr("[LINGUA_FILTRO_TUTTI]", "All files") + QStringLiteral(" (*)");
    const QString chosen = FileDialogs::current().openFile(
        parent, tr("[LINGUA_SCEGLI]", "Choose the language"), shippedLanguageFolder, filter,
        fileOfLanguage(shippedLanguageFolder, codeOf(table)), &languageOfFile);
    if (chosen.isEmpty())
        return false;

    // Read into a table of its own first, so an unreadable file leaves the
    // current language in place.
    TranslationTable chosenLanguage;
    chosenLanguage.load(chosen);
    fillFromShippedLanguage(chosenLanguage, shippedLanguageFolder);
    table = chosenLanguage;

    // From the data directory, wherever the dialog left the current directory.
    table.save(dataDir + QStringLiteral("language.ini"));

    const int answer = MessageBox::current().choose(
        applicationTitle(), table.translate(QStringLiteral("[CARICO_LINGUA]")),
        {tr("[RIAVVIA_ORA]", "&Restart now"), tr("[RIAVVIA_DOPO]", "&Later")}, parent);
    if (restartNow)
        *restartNow = answer == 0;
    return true;
}
