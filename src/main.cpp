#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "shell/TerminationSignals.h"
#include "widgets/SingleInstance.h"

#include <QProcess>
#include <cstdio>

namespace {

// One run of the program; returns its status and where to start it again,
// if it was asked to.
int runOnce(const QString& wineListAddress, QString& restartIn)
{
    // A second copy hands over to the running one before touching any file.
    SingleInstance instance;
    if (!instance.claim()) {
        if (!wineListAddress.isEmpty())
            std::fputs("enocell: Enocell is already running: switch the wine list's page on from its Print menu\n",
                       stderr);
        return 0;
    }
    Program program;
    program.serveWineListOn(wineListAddress);
    // Asked while still starting (the splash handles events), the window
    // would show half made: it comes up by itself once the start is over.
    QObject::connect(&instance, &SingleInstance::activationRequested, [&program] {
        if (program.MainForm && program.isRunning())
            program.MainForm->bringToFront();
    });
    TerminationSignals stopSignals([&program] { program.end(); });
    if (!program.start())
        return 1;
    const int status = program.run();
    restartIn = program.restartDirectory();
    return status;
}

}

int main(int argc, char** argv)
{
    EnocellApplication app(argc, argv);
    QString wineListAddress, problem;
    if (!wineListAddressFromArguments(app.arguments().mid(1), &wineListAddress, &problem)) {
        std::fputs(qPrintable(problem), stderr);
        return 2;
    }
    QString restartIn;
    const int status = runOnce(wineListAddress, restartIn);
    // Only once this copy has let go of its database and its single-instance
    // name, so the new one starts as from the desktop (serving the page as
    // this one was told to).
    if (!restartIn.isEmpty())
        QProcess::startDetached(QCoreApplication::applicationFilePath(), app.arguments().mid(1), restartIn);
    return status;
}
