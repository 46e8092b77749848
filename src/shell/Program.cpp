#include "shell/Program.h"

#include "cards/EnocellForm.h"
#include "info/InfoForm.h"
#include "info/SplashForm.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "printing/SelezioneForm.h"
#include "shell/MainForm.h"
#include "shell/Pictures.h"
#include "widgets/ErrorGuard.h"
#include "os/ApplicationTitle.h"
#include "os/MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

namespace {
Program* running = nullptr;
}

Program::Program() { running = this; }

Program::~Program()
{
    MessageBox::setUnattended(false);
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

bool Program::start()
{
    SplashForm = new TSplashForm;
    setApplicationTitle(QStringLiteral("[TITOLO]"));
    QApplication::setWindowIcon(pictures::programIcon());
    MainForm = new TMainForm;
    if (!MainForm->created())
        return false;
    guard::run([this] { SelezioneForm = new TSelezioneForm(MainForm); });
    guard::run([this] { frmEnocell = new TfrmEnocell(MainForm); });
    guard::run([this] { ManutenzioneForm = new TManutenzioneForm(MainForm); });
    guard::run([this] { frmInfo = new TfrmInfo(MainForm); });
    guard::run([this] { frmInOut = new TfrmInOut(MainForm); });
    MainForm->offerCreatedWindowsOnly();
    // Its hide handler keeps it up until it has been seen long enough.
    SplashForm->hide();
    SplashForm->deleteLater();
    SplashForm = nullptr;
    return true;
}

int Program::run()
{
    if (m_endRequested) // asked to end while starting
        return 0;
    m_running = true;
    MainForm->show();
    // For measuring the start: quit at the first moment the program waits
    // for the user, with the main window up.
    if (qEnvironmentVariableIsSet("ENOCELL_QUIT_WHEN_IDLE"))
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                         &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}

void Program::end()
{
    m_endRequested = true;
    MessageBox::setUnattended(true);
    // A window that refuses to close (its own question answered No) is left;
    // the bound keeps a stubborn one from holding this loop.
    for (int i = 0; i < 32; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
    if (MainForm && !QApplication::activeModalWidget())
        MainForm->close();
}
