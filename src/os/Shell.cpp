#include "os/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
Shell desktopShell;
Shell* installed = nullptr;
}

void Shell::open(const QString& target)
{
    const QUrl url = addressOf(target);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

QUrl Shell::addressOf(const QString& target)
{
    if (target.isEmpty())
        return {};
    if (QFileInfo::exists(target))
        return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    // Never guessed into a web address, as a word would be ("Barolo" is no
    // http://barolo).
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("file")};
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !schemes.contains(url.scheme().toLower()))
        return {};
    if (url.scheme().toLower() != QLatin1String("mailto") && url.scheme().toLower() != QLatin1String("file")
        && url.host().isEmpty())
        return {};
    return url;
}

Shell& Shell::current() { return installed ? *installed : desktopShell; }

void Shell::install(Shell* shell) { installed = shell; }
