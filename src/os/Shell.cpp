#include "os/Shell.h"

#include "core/Errors.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
Shell desktopShell;
Shell* installed = nullptr;

// Whether the desktop names a program for the address. The opening itself
// reports success as soon as the desktop's opener has started, even when it
// then finds no program, so the desktop's own list is asked first; when it
// cannot be asked, the opening decides.
bool desktopHasProgramFor(const QUrl& url)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    QString type;
    if (!url.isLocalFile())
        type = QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    else if (QFileInfo(url.toLocalFile()).isDir())
        type = QStringLiteral("inode/directory");
    else
        type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    QProcess ask;
    ask.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!ask.waitForFinished(3000)) {
        ask.kill();
        ask.waitForFinished(1000);
        return true;
    }
    return ask.exitStatus() != QProcess::NormalExit || ask.exitCode() != 0
           || !ask.readAllStandardOutput().trimmed().isEmpty();
}
}

void Shell::open(const QString& target)
{
    if (target.isEmpty())
        return;
    const QUrl url = addressOf(target);
    if (!url.isValid())
        throw AppError(UserText("[ERR_APRI_ASSENTE]", "%1 cannot be found, so it cannot be opened", {target}));
    if (!desktopHasProgramFor(url) || !QDesktopServices::openUrl(url))
        throw cannotOpen(target);
}

AppError Shell::cannotOpen(const QString& target)
{
    return AppError(UserText("[ERR_APRI_PROGRAMMA]", "The desktop has no program to open %1", {target}));
}

void RecordingShell::open(const QString& target)
{
    opened << target;
    if (refused.contains(target))
        throw cannotOpen(target);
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
