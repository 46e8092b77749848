#include "shell/Program.h"

#include "cards/EnocellForm.h"
#include "info/InfoForm.h"
#include "info/SplashForm.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "printing/SelezioneForm.h"
#include "shell/MainForm.h"
#include "widgets/ErrorGuard.h"

#include <QApplication>

namespace {
Program* running = nullptr;
}

Program::Program() { running = this; }

Program::~Program()
{
    delete frmInOut;
    delete frmInfo;
    delete ManutenzioneForm;
    delete frmEnocell;
    delete SelezioneForm;
    delete SplashForm;
    delete MainForm;
    if (running == this)
        running = nullptr;
}

Program& Program::current() { return *running; }

TMainForm& mainForm() { return *Program::current().MainForm; }

void Program::start()
{
    SplashForm = new TSplashForm;
    QApplication::setApplicationDisplayName(QStringLiteral("[TITOLO]"));
    MainForm = new TMainForm;
    // A failure in one window's creation is shown and the start carries on.
    guard::run([this] { SelezioneForm = new TSelezioneForm(MainForm); });
    guard::run([this] { frmEnocell = new TfrmEnocell(MainForm); });
    guard::run([this] { ManutenzioneForm = new TManutenzioneForm(MainForm); });
    guard::run([this] { frmInfo = new TfrmInfo(MainForm); });
    guard::run([this] { frmInOut = new TfrmInOut(MainForm); });
    SplashForm->hide();
    delete SplashForm;
    SplashForm = nullptr;
}

int Program::run()
{
    MainForm->show();
    return QApplication::exec();
}
