#include "shell/Application.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "shell/TerminationSignals.h"
#include "widgets/SingleInstance.h"

int main(int argc, char** argv)
{
    EnocellApplication app(argc, argv);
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
    return program.run();
}
