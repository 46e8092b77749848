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
    if (target.isEmpty())
        return;
    // A path that exists is a local file; anything else is tried as an address.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                               : QUrl::fromUserInput(target);
    QDesktopServices::openUrl(url);
}

Shell& Shell::current() { return installed ? *installed : desktopShell; }

void Shell::install(Shell* shell) { installed = shell; }
