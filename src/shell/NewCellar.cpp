#include "shell/NewCellar.h"

#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/ShippedLanguage.h"
#include "core/TranslationTable.h"
#include "data/DataDirectorySetup.h"
#include "os/Modal.h"
#include "shell/CellarChoiceForm.h"

#include <QDir>
#include <QFileInfo>

namespace {

TranslationTable languageFor(const QString& dataDir)
{
    TranslationTable table;
    const QString shipped = DataDirectorySetup::shippedDataDirectory() + QStringLiteral("/lang");
    for (const QString& path : {dataDir + QStringLiteral("language.ini"), shipped + QStringLiteral("/language.ini")}) {
        try {
            table.load(path);
            fillFromShippedLanguage(table, shipped); // an old file lacks the question
            return table;
        } catch (const AppError&) {
            // the next one, else the raw tokens
        }
    }
    return table;
}

}

bool cellarIn(const QString& dataDir)
{
    // With a backup left, a new empty cellar would take its place at the next
    // start: the missing database is reported instead, and the backup kept.
    // A connection file puts the cellar on a server.
    for (const char* name : {"enocell.mdb", "enocell_backup.mdb", "enocell.server"}) {
        const QFileInfo file(FileNames::resolveCase(dataDir + QLatin1String(name))); // "ENOCELL.MDB" from Windows too
        if (file.exists() || file.isSymLink())
            return true;
    }
    return false;
}

void offerNewCellar(const QString& dataDir, QWidget* parent)
{
    const TranslationTable language = languageFor(dataDir);
    TfrmCantina window(
        dataDir, [&language](const QString& text) { return language.translate(text); }, parent);
    if (Modal::run(window) != QDialog::Accepted)
        throw Abort();
}
