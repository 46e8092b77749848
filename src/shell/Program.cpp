#include "shell/Program.h"

#include "cards/EnocellForm.h"
#include "context/CellarContext.h"
#include "info/InfoForm.h"
#include "info/SplashForm.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "movements/InventarioForm.h"
#include "movements/JournalForm.h"
#include "os/ApplicationTitle.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "printing/CartaViniForm.h"
#include "printing/SelezioneForm.h"
#include "shell/BackgroundBackup.h"
#include "shell/MainForm.h"
#include "shell/Pictures.h"
#include "shell/WineListService.h"
#include "statistics/StatisticheForm.h"
#include "widgets/ErrorGuard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace {

// Runs `step` once, as soon as the main window first waits for the user.
void onceIdle(std::function<void()> step)
{
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                             [once, step = std::move(step)] {
                                 QObject::disconnect(*once);
                                 QTimer::singleShot(0, qApp, step);
                             });
}

}

Program::Program() : m_context(std::make_unique<CellarContext>()) {}

Program::~Program()
{
    m_backup.reset();
    MessageBox::setUnattended(false);
    m_wineList.reset();
    delete frmCartaVini;
    delete frmStatistiche;
    delete frmInventario;
    delete frmGiornale;
    delete frmInOut;
    delete frmInfo;
    delete ManutenzioneForm;
    delete frmEnocell;
    delete SelezioneForm;
    delete SplashForm;
    delete MainForm;
}

void Program::restartWhenEnded() { m_restartIn = m_context->dataDir(); }

bool Program::start()
{
    SplashForm = new TSplashForm;
    setApplicationTitle(QStringLiteral("[TITOLO]"));
    QApplication::setWindowIcon(pictures::programIcon());
    CellarContext& context = *m_context;
    MainForm = new TMainForm(context, *this);
    if (!MainForm->created())
        return false;
    guard::run([&] { SelezioneForm = new TSelezioneForm(context, MainForm); });
    guard::run([&] { frmEnocell = new TfrmEnocell(context, MainForm); });
    guard::run([&] { ManutenzioneForm = new TManutenzioneForm(context, MainForm); });
    guard::run([&] { frmInfo = new TfrmInfo(context, MainForm); });
    guard::run([&] { frmInOut = new TfrmInOut(context, MainForm); });
    guard::run([&] { frmGiornale = new TfrmGiornale(context, MainForm); });
    if (frmEnocell && frmGiornale)
        frmEnocell->showMovements = [this](const QString& code, const QString& name, const QString& vintage) {
            frmGiornale->showMovementsOf({code, name, vintage});
            Modal::run(*frmGiornale);
        };
    if (frmInOut && frmEnocell)
        frmInOut->newCardWithCode = [this](const QString& code) { frmEnocell->openNewCardWithCode(code); };
    guard::run([&] { frmInventario = new TfrmInventario(context, MainForm); });
    if (frmInventario && frmEnocell)
        frmInventario->setListSources({frmEnocell->EDITGruppo, frmEnocell->EditTipologia, frmEnocell->EditRegione,
                                       frmEnocell->EDITProduttore, frmEnocell->EditFORNITORE});
    guard::run([&] { frmStatistiche = new TfrmStatistiche(context, MainForm); });
    guard::run([&] { frmCartaVini = new TfrmCartaVini(context, MainForm); });
    if (ManutenzioneForm && frmCartaVini)
        ManutenzioneForm->showWineListSettings = [this] { Modal::run(*frmCartaVini); };
    // The selection boxes offer what the wine-card window's lookup lists hold.
    if (SelezioneForm && frmEnocell)
        SelezioneForm->setListSources(
            {frmEnocell->EDITGruppo, frmEnocell->EDITProduttore, frmEnocell->EditFORNITORE, frmEnocell->EditTipologia});
    MainForm->offerCreatedWindowsOnly();
    m_wineList = std::make_unique<WineListService>(context);
    m_wineList->publishGuestsAddress();
    MainForm->startWineListPage(m_wineListAddress);
    if (frmCartaVini)
        frmCartaVini->stored = [this] { MainForm->wineListSettingsStored(); };
    // Its hide handler keeps it up until it has been seen long enough.
    SplashForm->hide();
    SplashForm->deleteLater();
    SplashForm = nullptr;
    return true;
}

void Program::startBackupWhenIdle()
{
    CellarContext& context = *m_context;
    if (!context.database().onServer())
        return;
    m_backup = std::make_unique<BackgroundBackup>(context.dataDir(), [this](const UserText& failure) {
        if (MainForm)
            m_context->messageBox().warning(m_context->traduci(failure), MainForm);
    });
    onceIdle([this] {
        if (m_backup && !m_endRequested)
            m_backup->start();
    });
}

int Program::run()
{
    if (m_endRequested) // asked to end while starting
        return 0;
    m_running = true;
    MainForm->show();
    holdCardsWhenIdle();
    startBackupWhenIdle();
    // For measuring the start: quit at the first moment the program waits
    // for the user, with the main window up.
    if (qEnvironmentVariableIsSet("ENOCELL_QUIT_WHEN_IDLE"))
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                         &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}

// The cards are read once, as soon as the main window first waits for the
// user: the first search and the first opening of the load window then find
// them held instead of reading every card while the user waits. They are
// read a slice at a time, the events that came meanwhile served between
// slices, so that a key typed then waits for one slice at most.
void Program::holdCardsWhenIdle()
{
    onceIdle([this] { holdMoreCards(); });
}

void Program::holdMoreCards()
{
    constexpr int kSliceMs = 25;
    if (!m_context || m_endRequested)
        return;
    bool done = true;
    guard::run([&] { done = m_context->cards().holdRowsAhead(kSliceMs); });
    if (!done)
        QTimer::singleShot(0, qApp, [this] { holdMoreCards(); });
}

void Program::end()
{
    m_endRequested = true;
    m_context->setEnding();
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
