#include "core/ShippedLanguage.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"

#include <QDir>

namespace {
// The one every user can read: the choice when no shipped file is closer.
const QString kFallback = QStringLiteral("english.lng");
}

void fillFromShippedLanguage(TranslationTable& table, const QString& shippedLanguageFolder)
{
    const QDir folder(shippedLanguageFolder);
    QStringList names = folder.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    if (names.removeAll(kFallback) > 0)
        names.prepend(kFallback); // wins a tie, and a file sharing nothing
    TranslationTable closest;
    int mostShared = -1;
    for (const QString& name : std::as_const(names)) {
        TranslationTable shipped;
        try {
            shipped.load(folder.filePath(name));
        } catch (const AppError&) {
            continue;
        }
        const int shared = table.sharedValues(shipped);
        if (shared > mostShared) {
            mostShared = shared;
            closest = shipped;
        }
    }
    table.fillMissingFrom(closest);
}
