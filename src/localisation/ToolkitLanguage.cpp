#include "localisation/ToolkitLanguage.h"

#include "core/TranslationTable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <optional>

bool useToolkitLanguage(const TranslationTable& table, const QString& folder)
{
    // One translator for the run, owned by the application.
    static QPointer<QTranslator> installed;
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

bool useLanguageLocale(const TranslationTable& table)
{
    // The one this function set, so a language changed later follows too;
    // a locale somebody else set since is theirs.
    static std::optional<QLocale> ours;
    const bool free = QLocale().language() == QLocale::C || (ours && *ours == QLocale());
    if (QLocale::system().language() != QLocale::C || !free)
        return false;
    const QString code = table.valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed();
    // The C locale writes English already, days first ("21/12/26"); English
    // keeps it rather than taking America's month-first dates.
    const QLocale language(code);
    const QLocale wanted = code.isEmpty() || language.language() == QLocale::English ? QLocale::c() : language;
    if (wanted == QLocale())
        return false;
    QLocale::setDefault(wanted);
    ours = wanted;
    return true;
}

QString toolkitTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }
