#include "maintenance/ManutenzioneForm.h"

#include "context/CellarContext.h"
#include "data/JournalPurge.h"
#include "localisation/WindowWalk.h"
#include "maintenance/PurgeIcon.h"
#include "widgets/CommonCreation.h"
#include "widgets/DateEdit.h"
#include "widgets/ErrorGuard.h"
#include "widgets/FieldBinding.h"
#include "widgets/FormPlacement.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TManutenzioneForm::TManutenzioneForm(CellarContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("ManutenzioneForm"));
    setWindowTitle(QStringLiteral("[MANUTENZIONE]"));
    // Taller than the two groups need, for the wine list's button below them.
    setFixedSize(226, 282);

    buildPurgeGroup();
    buildSettingsGroup();
    btnCartaVini = new QPushButton(QStringLiteral("[CARTA_IMPOSTAZIONI_APRI]"), this);
    btnCartaVini->setObjectName(QStringLiteral("btnCartaVini"));
    btnCartaVini->setAutoDefault(false);
    connect(btnCartaVini, &QPushButton::clicked, this, guard::wrap([this] {
                if (showWineListSettings)
                    showWineListSettings();
            }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox1);
    layout->addWidget(btnCartaVini);
    layout->addStretch(1);

    commonCreationStep(this, "Manutefrm");
    WindowWalk(this, m_context.translationTable)
        .caption()
        .speedButtonCaption("btnPulizia")
        .groupBox("GroupBox1")
        .groupBox("GroupBox2")
        .components(WindowWalk::Labels | WindowWalk::BitButtons);
}

void TManutenzioneForm::buildPurgeGroup()
{
    GroupBox2 = new QGroupBox(QStringLiteral(" [CANCELLA_STORICO] "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    DateEdit1 = new DateEdit(GroupBox2);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->clear();

    btnPulizia = new QToolButton(GroupBox2);
    btnPulizia->setObjectName(QStringLiteral("btnPulizia"));
    btnPulizia->setText(QStringLiteral("[DO_CANCELLA]"));
    btnPulizia->setIcon(purgeIcon());
    btnPulizia->setIconSize(QSize(24, 24));
    btnPulizia->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnPulizia->setAutoRaise(true);
    // Reachable by Tab, and a click takes the focus so a half-typed date is
    // settled before it is read.
    btnPulizia->setFocusPolicy(Qt::StrongFocus);
    connect(btnPulizia, &QToolButton::clicked, this, guard::wrap([this] { btnPuliziaClick(); }));

    auto* layout = new QVBoxLayout(GroupBox2);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(DateEdit1);
    layout->addWidget(btnPulizia, 0, Qt::AlignHCenter);
}

void TManutenzioneForm::buildSettingsGroup()
{
    CellarContext& main = m_context;
    GroupBox1 = new QGroupBox(QStringLiteral(" [IMPOSTAZIONI] "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto labelledEdit = [this](const char* labelName, const QString& caption, const char* editName, QLabel*& label,
                               QLineEdit*& edit) {
        label = new QLabel(caption, GroupBox1);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(GroupBox1);
        edit->setObjectName(QLatin1String(editName));
        label->setBuddy(edit);
    };
    labelledEdit("Label1", QStringLiteral("[UTENTE]"), "DBEdit1", Label1, DBEdit1);
    labelledEdit("Label4", QStringLiteral("[RICARICO]"), "DBEdit3", Label4, DBEdit3);

    db::Table& settings = main.intestazione;
    FieldBinding::bind(DBEdit1, settings, QStringLiteral("Utente"));
    FieldBinding::bind(DBEdit3, settings, QStringLiteral("Ricarico"));
    if (settings.isOpen()) {
        const int owner = settings.columnIndex(QStringLiteral("Utente"));
        if (owner >= 0 && settings.column(owner).width > 0)
            DBEdit1->setMaxLength(settings.column(owner).width);
    }

    auto* layout = new QVBoxLayout(GroupBox1);
    layout->setContentsMargins(10, 6, 10, 8);
    layout->setSpacing(2);
    layout->addWidget(Label1);
    layout->addWidget(DBEdit1);
    layout->addSpacing(6);
    layout->addWidget(Label4);
    layout->addWidget(DBEdit3);
}

double TManutenzioneForm::chosenDay() const
{
    // The button can be pressed by its key while the date is still being typed.
    if (!DateEdit1->acceptTyped())
        return 0.0;
    return DateEdit1->days();
}

void TManutenzioneForm::btnPuliziaClick() { purgeJournalUpToChosenDay(); }

void TManutenzioneForm::purgeJournalUpToChosenDay()
{
    if (chosenDay() == 0.0)
        return;
    CellarContext& main = m_context;
    // The question says what will go, counted before it is asked.
    const QString shown = DateEdit1->text();
    const int rows = countJournalToPurge(main.DB, chosenDay());
    if (rows == 0) {
        main.Mymsg.notice(main.traduci(UserText("[PULIZIA_NIENTE]",
                                                "There are no movements up to %1: nothing has been "
                                                "deleted.",
                                                {shown})),
                          this);
        return;
    }
    const UserText question = rows == 1 ? UserText("[CONFERMA_PULIZIA_UNO]",
                                                   "Delete the one movement up to %1? This cannot be undone.", {shown})
                                        : UserText("[CONFERMA_PULIZIA]",
                                                   "Delete the %1 movements up to %2? This cannot be undone.",
                                                   {QString::number(rows), shown});
    if (!main.Mymsg.question(QStringLiteral("   ") + main.traduci(question) + QStringLiteral("    "), this))
        return;
    const double day = chosenDay();
    if (day == 0.0)
        return;
    purgeJournal(main.DB, day);
    main.giornale.first();
    main.Mymsg.notice(main.traduci(QStringLiteral("[CANC_OK]")), this);
}

void TManutenzioneForm::done(int result)
{
    if (FormClose())
        QDialog::done(result);
}

bool TManutenzioneForm::FormClose() { return storeSettings(); }

bool TManutenzioneForm::storeSettings()
{
    // A value the field refuses (a markup that is no number) is reported and
    // the window stays open, the edit showing the stored value again.
    for (FieldBinding* binding : GroupBox1->findChildren<FieldBinding*>()) {
        bool written = false;
        guard::run([&] {
            binding->commit();
            written = true;
        });
        if (!written && m_context.ending()) {
            qWarning("The owner's name and the default markup were not stored: the program was told to end");
            guard::run([this] { m_context.intestazione.cancel(); });
            return true;
        }
        if (!written) {
            binding->control()->setFocus();
            return false;
        }
    }
    // A failed post is reported and leaves the stored row as it was.
    guard::run([this] {
        db::Table& settings = m_context.intestazione;
        if (!settings.isOpen() || !settings.isEditing())
            return;
        try {
            settings.post();
        } catch (...) {
            settings.cancel();
            throw;
        }
    });
    return true;
}

void TManutenzioneForm::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        centreOnScreen(this);
    btnCartaVini->setEnabled(bool(showWineListSettings));
    QDialog::showEvent(e);
}
