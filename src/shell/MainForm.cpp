#include "shell/MainForm.h"

#include "core/Errors.h"
#include "core/LanguageLocale.h"
#include "core/ShippedLanguage.h"
#include "data/DataDirectorySetup.h"
#include "data/SchemaUpgrade.h"
#include "info/SplashForm.h"
#include "localisation/ToolkitLanguage.h"
#include "localisation/WindowWalk.h"
#include "os/ApplicationTitle.h"
#include "os/MessageBox.h"
#include "shell/AccessConversion.h"
#include "shell/HintStatusBar.h"
#include "shell/NewCellar.h"
#include "shell/Pictures.h"
#include "shell/Program.h"
#include "shell/StartStep.h"
#include "shell/StartupHousekeeping.h"
#include "shell/SummaryPanel.h"
#include "widgets/CommonCreation.h"
#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QVBoxLayout>

TMainForm::TMainForm(CellarContext& context, Program& program, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_program(program)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("[TITOLO]"));
    setWindowIcon(pictures::programIcon());
    resize(708, 359);
    // Failures are shown in the language of the translation table from the
    // moment it is loaded.
    guard::setTranslation([this](const QString& text) { return m_context.traduci(text); });
    MessageBox::setTranslation([this](const QString& text) { return m_context.traduci(text); });
    buildMenu();
    buildClientArea();
    // A failure stops the creation where it happened.
    guard::run([this] {
        FormCreate();
        m_created = true;
    });
}

TMainForm::~TMainForm()
{
    guard::setTranslation({});
    MessageBox::setTranslation({});
}

void TMainForm::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto entry = [this, bar](QMenu* menu, const char* name, const char* caption, auto handler) {
        const QString text = QLatin1String(caption);
        QAction* a = menu ? menu->addAction(text) : bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, guard::wrap(handler));
    };
    auto submenu = [bar](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QLatin1String(caption));
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    entry(nullptr, "Archivio", "[MENU_SCHEDE]", [this] { ArchivioClick(); });
    entry(nullptr, "Movimenti", "[MENU_CAR_SCAR]", [this] { MovimentiClick(); });
    entry(nullptr, "Giornale1", "[MENU_GIORNALE]", [this] { Giornale1Click(); });
    entry(nullptr, "Inventario1", "[MENU_INVENTARIO]", [this] { Inventario1Click(); });
    m_printMenu = submenu("Stampe1", "[MENU_STAMPE]");
    entry(nullptr, "Statistiche1", "[MENU_STATISTICHE]", [this] { Statistiche1Click(); });
    entry(nullptr, "Manutenzione1", "[MENU_MANUTENZIONE]", [this] { Manutenzione1Click(); });
    QMenu* help = submenu("Aiuto1", "[MENU_AIUTO]");
    entry(help, "Manuale1", "[AIUTO_MANUALE]", [this] { Manuale1Click(); });
    entry(help, "Sito1", "[AIUTO_SITO]", [this] { VendorSiteClick(); });
    entry(help, "Personalizzazionestampe1", "[MENU_MOD_PRINT]", [this] { Personalizzazionestampe1Click(); });
    help->addSeparator()->setObjectName(QStringLiteral("N2"));
    entry(help, "CambioLingua", "[AIUTO_LINGUA]", [this] { CambioLinguaClick(); });
    help->addSeparator()->setObjectName(QStringLiteral("N1"));
    entry(help, "Informazioni1", "[AIUTO_INFO]", [this] { Informazioni1Click(); });
    entry(nullptr, "Uscita1", "[MENU_USCITA]", [this] { close(); }); // actFineExecute
}

void TMainForm::buildClientArea()
{
    auto* area = new BackgroundArea(pictures::background(), this);
    area->setObjectName(QStringLiteral("LMDFormFill1"));
    vendorBanner = new PictureBanner(pictures::banner(), area);
    vendorBanner->setObjectName(QStringLiteral("Image1"));
    connect(vendorBanner, &PictureBanner::clicked, this, guard::wrap([this] { Image1Click(); }));
    summary = new SummaryPanel(area);
    connect(summary, &SummaryPanel::opened, this,
            [this](const QString& what) { guard::run([this, what] { openFromSummary(what); }); });
    // Placed, not laid out: it never keeps the window from being made smaller.
    summary->move(14, 12);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(vendorBanner);
    setCentralWidget(area);
    StatusLine = new HintStatusBar(this);
    setStatusBar(StatusLine);
}

void TMainForm::FormCreate()
{
    commonCreationStep(this, "Main");
    m_context.database().close();
    enterDataDirectory();
    const StartStepReport report = showSplash();
    openCellar(report);
}

void TMainForm::enterDataDirectory()
{
    // A current directory that was removed reads as none (or as the root):
    // never look for the cellar anywhere else.
    const QString current = QDir::currentPath();
    const bool dataDirExists = !current.isEmpty() && QFileInfo(current).isDir()
                               && QFileInfo::exists(QStringLiteral("."));
    if (dataDirExists) {
        m_context.setDataDir(current + QLatin1Char('/'));
        // Asked before anything else, in the language the new cellar will have.
        if (!cellarIn(m_context.dataDir()))
            offerNewCellar(m_context.dataDir(), this);
        // Read first, so every message of the start carries the program's
        // title. Without it the program still works, its texts left as raw
        // tokens: the failure is shown and the creation goes on.
        guard::run([this] {
            TranslationTable& language = m_context.translationTable();
            language.load(QStringLiteral("language.ini"));
            fillFromShippedLanguage(language, shippedLanguageFolder());
            useToolkitLanguage(language, toolkitTranslationsFolder());
            useLanguageLocale(language);
            if (!language.damage().isEmpty())
                throw AppError(language.damage());
        });
    } else {
        // No folder, so no language file: the message and the title in the
        // shipped English rather than as bare tokens.
        fillFromShippedLanguage(m_context.translationTable(), shippedLanguageFolder());
    }
    setApplicationTitle(m_context.traduci(applicationTitle()));
    setWindowTitle(applicationTitle()); // the owner's name follows once the cellar is open
    if (!dataDirExists)
        throw AppError(current.isEmpty() ? UserText("[ERR_CARTELLA_CORRENTE_ASSENTE]",
                                                    "The current folder does not exist any more: start Enocell in the "
                                                    "folder of your cellar")
                                         : UserText("[ERR_CARTELLA_ASSENTE]",
                                                    "The data directory %1 does not exist: start Enocell in the folder "
                                                    "of your cellar",
                                                    {current}));
}

QString TMainForm::shippedLanguageFolder()
{
    return DataDirectorySetup::shippedDataDirectory() + QStringLiteral("/lang");
}

StartStepReport TMainForm::showSplash()
{
    // Up before the housekeeping, which can take a while on a large cellar.
    TSplashForm* splash = m_program.SplashForm;
    if (splash) {
        WindowWalk(splash, m_context.translationTable()).label("Label1").label("Label2").label("Label4");
        splash->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return [this, splash](StartStep step) {
        if (splash)
            splash->showStep(m_context.traduci(startStepToken(step)));
    };
}

void TMainForm::openCellar(const StartStepReport& report)
{
    m_context.database().setFileName(m_context.dataDir() + QStringLiteral("enocell.mdb"));
    convertAccessDatabase(m_context.dataDir(), m_context.translationTable(), this);
    const bool unchecked = housekeeping(report);
    // A file the start did not check (its lock file was there) fails only
    // here: the message says as much as the check's would, and why.
    const auto opening = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const AppError& e) {
            if (!unchecked)
                throw;
            throw AppError(housekeeping::unusableDespiteLockFile(m_context.dataDir(), e.text()));
        }
    };
    report(StartStep::Opening);
    opening([this] {
        m_context.database().open();
        data::upgradeCellar(m_context.database());
        m_context.settings().open();
        m_context.prints().open();
        buildPrintMenu();
        m_context.prints().close();
        buildWineListEntries();
    });
    translateMenus(this, [this](const QString& text) { return m_context.traduci(text); });
    showOwner();
    opening([this] {
        m_context.cards().open();
        m_context.journal().open();
    });
    // What another terminal stores shows in the summary too.
    connect(&m_context.database(), &db::Database::othersChanged, this, [this] { refreshSummaryWhenIdle(); });
}

void TMainForm::showOwner()
{
    db::Table& settings = m_context.settings();
    const QString owner = settings.isOpen() ? settings.field("Utente").asString() : QString();
    setWindowTitle(applicationTitle() + QStringLiteral(" - ") + owner);
    StatusLine->ownerPanel()->setText(owner);
}

void TMainForm::buildPrintMenu()
{
    db::Table& prints = m_context.prints();
    for (prints.first(); !prints.eof(); prints.next()) {
        auto* a = new QAction(prints.field("Stampa").asString(), this);
        a->setData(int(prints.field("ID").asInteger()));
        m_printoutByTemplate.insert(QFileInfo(prints.field("Tracciato").asString()).completeBaseName().toLower(),
                                    a->data().toInt());
        connect(a, &QAction::triggered, this, guard::wrap([this, a] { StampeClick(a); }));
        m_printMenu->addAction(a);
    }
}

void TMainForm::offerCreatedWindowsOnly()
{
    const Program& program = m_program;
    auto offer = [this](const char* name, bool available) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(available);
    };
    offer("Archivio", program.frmEnocell);
    offer("Movimenti", program.frmInOut);
    offer("Giornale1", program.frmGiornale);
    offer("Inventario1", program.frmInventario);
    offer("Manutenzione1", program.ManutenzioneForm);
    offer("Statistiche1", program.frmStatistiche);
    offer("Informazioni1", program.frmInfo);
    offer("CartaVini1", program.frmCartaVini);
    m_printMenu->menuAction()->setEnabled(program.SelezioneForm);
}

void TMainForm::bringToFront()
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // While a window of the program is open over it, that one is in front.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

bool TMainForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && m_created)
        guard::run([this] { FormActivate(); });
    // Read at the first showing too, where no window manager activates it.
    if (e->type() == QEvent::Show && m_created)
        refreshSummaryWhenIdle();
    return QMainWindow::event(e);
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TMainForm::FormResize() { keepMinimumSize(); }

void TMainForm::keepMinimumSize()
{
    // resize() counts the area without the frame, while the limits include it, so the frame is
    // taken off. With a frame 40 high and a total height of 180, the window is resized to 200 - 40
    // = 160, making 200 in all. The resize event this causes finds the limit met and stops.
    const QSize frame = frameGeometry().size() - size();
    if (frameGeometry().height() < 200)
        resize(width(), 200 - frame.height());
    if (frameGeometry().width() < 600)
        resize(600 - frame.width(), height());
}

// Ends the run without a question: every change was stored when it was made.
void TMainForm::closeEvent(QCloseEvent* e) { e->accept(); }
