/*
 * Keeps at most one Qt translation installed and replaces it on each call.
 */
#include "localisation/ToolkitLanguage.h"

#include "core/TranslationTable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool useToolkitLanguage(const TranslationTable& table, const QString& folder)
{
    // One translator for the run, owned by the application.
    static QPointer<QTranslator> installed;
    // Removed before the new code is read, so a failed load does not leave the previous language
    // in use. The QPointer is null if the application has already deleted its translator.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString code = table.valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed();
    if (code.isEmpty())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + code, folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QString toolkitTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }
