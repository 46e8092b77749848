#include "shell/Application.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "shell/TerminationSignals.h"
#include "widgets/SingleInstance.h"

#include <QProcess>

namespace {

// One run of the program; returns its status and where to start it again,
// if it was asked to.
int runOnce(QString& restartIn)
{
    // A second copy hands over to the running one before touching any file.
    SingleInstance instance;
    if (!instance.claim())
        return 0;
    Program program;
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
    QString restartIn;
    const int status = runOnce(restartIn);
    // Only once this copy has let go of its database and its single-instance
    // name, so the new one starts as from the desktop.
    if (!restartIn.isEmpty())
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, restartIn);
    return status;
}
