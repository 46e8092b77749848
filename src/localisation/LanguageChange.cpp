#include "localisation/LanguageChange.h"

#include "core/ShippedLanguage.h"
#include "core/TranslationTable.h"
#include "os/ApplicationTitle.h"
#include "os/FileDialogs.h"
#include "os/MessageBox.h"

#include <QGuiApplication>

// "*" rather than "*.*": on this platform "*.*" would hide files without a dot.
const char* const kLanguageFileFilter = "files lng (*.lng);;all files (*)";

bool changeLanguage(QWidget* parent, TranslationTable& table, const QString& dataDir,
                    const QString& shippedLanguageFolder)
{
    // Empty caption: the dialog's own "Open" title.
    const QString chosen = FileDialogs::current().openFile(parent, QString(), dataDir,
                                                           QString::fromLatin1(kLanguageFileFilter), QString());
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

    MessageBox::current().show(MessageBox::Kind::Warning, applicationTitle(),
                               table.translate(QStringLiteral("[CARICO_LINGUA]")), parent);
    return true;
}
