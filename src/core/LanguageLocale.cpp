#include "core/LanguageLocale.h"

#include "core/TranslationTable.h"

#include <QLocale>
#include <optional>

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
