#include "shell/MainForm.h"

#include "cards/EnocellForm.h"
#include "info/InfoForm.h"
#include "localisation/LanguageChange.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "os/Errors.h"
#include "os/Shell.h"
#include "shell/Program.h"
#include "widgets/ErrorGuard.h"
#include "widgets/Modal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QStatusBar>

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("[TITOLO]"));
    resize(708, 359);
    buildMenu();
    attachTableEvents();
    // A failure stops the creation where it happened; the start carries on.
    guard::run([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

QString TMainForm::traduci(const QString& text) const { return translationTable.translate(text); }

bool TMainForm::trasferisci(const QString& sourceDir, const QString& sourceName, const QString& destinationDir,
                            QString destinationName)
{
    if (destinationName.isEmpty())
        destinationName = sourceName;
    const QString source = sourceDir + sourceName;
    const QString destination = destinationDir + destinationName;
    if (QFile::exists(destination))
        QFile::remove(destination);
    return QFile::copy(source, destination);
}

void TMainForm::attachTableEvents()
{
    Schede.addCalculatedField(QStringLiteral("Pronto"), db::FieldKind::Integer);
    Schede.addCalculatedField(QStringLiteral("Valore"), db::FieldKind::Float);
    Schede.onNewRecord = [this](db::Table& t) { SchedeNewRecord(t); };
    Schede.onCalcFields = [this](db::Table& t) { SchedeCalcFields(t); };
    Schede.onBeforeDelete = [this](db::Table& t) { SchedeBeforeDelete(t); };
    Schede.onAfterPost = [this](db::Table& t) { SchedeAfterPost(t); };
    Schede.setRecordFilter([this](db::Table& t) { return SchedeFilterRecord(t); });
    giornale.setRecordFilter([this](db::Table& t) { return giornaleFilterRecord(t); });
    Schede.setSortedBy({QStringLiteral("[Descrizione] ASC")});
    stampe.setSortedBy({QStringLiteral("[Ordine] ASC")});
    indici.setSortedBy({QStringLiteral("[ID] ASC")});
}

void TMainForm::buildMenu()
{
    auto* bar = menuBar();
    auto entry = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
        QAction* a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, guard::wrap(handler));
        return a;
    };
    entry(nullptr, "Archivio", QStringLiteral("[MENU_SCHEDE]"), [this] { ArchivioClick(); });
    entry(nullptr, "Movimenti", QStringLiteral("[MENU_CAR_SCAR]"), [this] { MovimentiClick(); });
    m_printMenu = bar->addMenu(QStringLiteral("[MENU_STAMPE]"));
    m_printMenu->setObjectName(QStringLiteral("Stampe1"));
    m_printMenu->menuAction()->setObjectName(QStringLiteral("Stampe1"));
    entry(nullptr, "Manutenzione1", QStringLiteral("[MENU_MANUTENZIONE]"), [this] { Manutenzione1Click(); });
    QMenu* help = bar->addMenu(QStringLiteral("[MENU_AIUTO]"));
    help->setObjectName(QStringLiteral("Aiuto1"));
    help->menuAction()->setObjectName(QStringLiteral("Aiuto1"));
    entry(help, "Manuale1", QStringLiteral("[AIUTO_MANUALE]"), [this] { Manuale1Click(); });
    entry(help, "Sito1", QStringLiteral("[AIUTO_SITO]"), [this] { VendorSiteClick(); });
    entry(help, "Personalizzazionestampe1", QStringLiteral("[MENU_MOD_PRINT]"), [this] { Personalizzazionestampe1Click(); });
    help->addSeparator()->setObjectName(QStringLiteral("N2"));
    entry(help, "CambioLingua", QStringLiteral("[AIUTO_LINGUA]"), [this] { CambioLinguaClick(); });
    help->addSeparator()->setObjectName(QStringLiteral("N1"));
    entry(help, "Informazioni1", QStringLiteral("[AIUTO_INFO]"), [this] { Informazioni1Click(); });
    entry(nullptr, "Uscita1", QStringLiteral("[MENU_USCITA]"), [this] { close(); });
}

void TMainForm::FormCreate()
{
    FilterMode = ' ';
    DB.close();
    DataDir = QDir::currentPath() + QLatin1Char('/');
    DB.setFileName(DataDir + QStringLiteral("enocell.mdb"));
    DB.open();
    intestazione.open();
    stampe.open();
    buildPrintMenu();
    stampe.close();
    translationTable.load(QStringLiteral("language.ini"));
    QApplication::setApplicationDisplayName(traduci(QApplication::applicationDisplayName()));
    for (QAction* a : findChildren<QAction*>())
        if (!a->isSeparator())
            a->setText(traduci(a->text()));
    const QString owner = intestazione.field("Utente").asString();
    setWindowTitle(QApplication::applicationDisplayName() + QStringLiteral(" - ") + owner);
    statusBar()->showMessage(owner);
    Schede.open();
    giornale.open();
}

void TMainForm::buildPrintMenu()
{
    for (stampe.first(); !stampe.eof(); stampe.next()) {
        QAction* a = new QAction(stampe.field("Stampa").asString(), this);
        a->setData(int(stampe.field("ID").asInteger()));
        connect(a, &QAction::triggered, this, guard::wrap([this, a] { StampeClick(a); }));
        m_printMenu->addAction(a);
    }
}

void TMainForm::ArchivioClick() { Modal::run(*Program::current().frmEnocell); }

void TMainForm::MovimentiClick()
{
    Schede.setFiltered(true);
    struct FilterOff {
        db::Table& t;
        ~FilterOff() { t.setFiltered(false); }
    } off{Schede};
    Modal::run(*Program::current().frmInOut);
}

void TMainForm::StampeClick(QAction*) {}

void TMainForm::Manutenzione1Click()
{
    intestazione.edit();
    Modal::run(*Program::current().ManutenzioneForm);
}

void TMainForm::Manuale1Click() { Shell::current().open(DataDir + traduci(QStringLiteral("[MANUALE]"))); }

void TMainForm::VendorSiteClick() { Shell::current().open(QStringLiteral(ENOCELL_VENDOR_URL)); }

void TMainForm::Personalizzazionestampe1Click() {}

void TMainForm::CambioLinguaClick() {}

void TMainForm::Informazioni1Click() { Modal::run(*Program::current().frmInfo); }

bool TMainForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        guard::run([this] { FormActivate(); });
    return QMainWindow::event(e);
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
}

void TMainForm::closeEvent(QCloseEvent* e) { e->accept(); }
