/*
 * Builds a small fixed-size dialog with two separate jobs: deleting journal rows up to a chosen
 * day, and editing two fields of the settings row. The constructor gives the widgets bracketed
 * tokens as texts and translates them last, once they all exist. A purge starts from its button
 * and goes through a count and a question before anything is deleted. The settings have no save
 * button: they are written on the way out, when done() reaches storeSettings() through
 * FormClose().
 */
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
    // A push button in a dialog is auto-default unless told otherwise, so Enter in one of the
    // edits could press it.
    btnCartaVini->setAutoDefault(false);
    connect(btnCartaVini, &QPushButton::clicked, this, guard::wrap([this] {
                if (showWineListSettings)
                    showWineListSettings();
            }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(purgeBox);
    layout->addWidget(settingsBox);
    layout->addWidget(btnCartaVini);
    layout->addStretch(1);

    commonCreationStep(this, "Manutefrm");
    // Runs after everything is built, because the steps find components by object name: a renamed
    // widget must be renamed here too. The purge button is a flat tool button, which the kinds in
    // the last step leave out, so it has a step of its own.
    WindowWalk(this, m_context.translationTable())
        .caption()
        .speedButtonCaption("btnPulizia")
        .groupBox("GroupBox1")
        .groupBox("GroupBox2")
        .components(WindowWalk::Labels | WindowWalk::BitButtons);
}

void TManutenzioneForm::buildPurgeGroup()
{
    purgeBox = new QGroupBox(QStringLiteral(" [CANCELLA_STORICO] "), this);
    purgeBox->setObjectName(QStringLiteral("GroupBox2"));
    purgeDateEdit = new DateEdit(purgeBox);
    purgeDateEdit->setObjectName(QStringLiteral("DateEdit1"));
    // Starts without a date, so pressing the button at once deletes nothing.
    purgeDateEdit->clear();

    btnPulizia = new QToolButton(purgeBox);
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

    auto* layout = new QVBoxLayout(purgeBox);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(purgeDateEdit);
    layout->addWidget(btnPulizia, 0, Qt::AlignHCenter);
}

void TManutenzioneForm::buildSettingsGroup()
{
    settingsBox = new QGroupBox(QStringLiteral(" [IMPOSTAZIONI] "), this);
    settingsBox->setObjectName(QStringLiteral("GroupBox1"));
    // The label and edit come in as references to pointers, so each call fills the members
    // themselves. The buddy lets a shortcut letter in the label's text move the focus to the edit.
    auto labelledEdit = [this](const char* labelName, const QString& caption, const char* editName, QLabel*& label,
                               QLineEdit*& edit) {
        label = new QLabel(caption, settingsBox);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(settingsBox);
        edit->setObjectName(QLatin1String(editName));
        label->setBuddy(edit);
    };
    labelledEdit("Label1", QStringLiteral("[UTENTE]"), "DBEdit1", ownerLabel, ownerEdit);
    labelledEdit("Label4", QStringLiteral("[RICARICO]"), "DBEdit3", markupLabel, markupEdit);

    db::Table& settings = m_context.settings();
    // storeSettings() later looks for these bindings among the descendants of settingsBox, so an
    // edit bound outside that box would not be stored on closing.
    FieldBinding::bind(ownerEdit, settings, QStringLiteral("Utente"));
    FieldBinding::bind(markupEdit, settings, QStringLiteral("Ricarico"));
    if (settings.isOpen()) {
        const int owner = settings.columnIndex(QStringLiteral("Utente"));
        // Typing stops at the column's width. With the table closed, the column missing or no
        // width given, the edit keeps its own limit.
        if (owner >= 0 && settings.column(owner).width > 0)
            ownerEdit->setMaxLength(settings.column(owner).width);
    }

    auto* layout = new QVBoxLayout(settingsBox);
    layout->setContentsMargins(10, 6, 10, 8);
    layout->setSpacing(2);
    layout->addWidget(ownerLabel);
    layout->addWidget(ownerEdit);
    layout->addSpacing(6);
    layout->addWidget(markupLabel);
    layout->addWidget(markupEdit);
}

double TManutenzioneForm::chosenDay() const
{
    // The button can be pressed by its key while the date is still being typed.
    if (!purgeDateEdit->acceptTyped())
        return 0.0;
    return purgeDateEdit->days();
}

void TManutenzioneForm::btnPuliziaClick() { purgeJournalUpToChosenDay(); }

void TManutenzioneForm::purgeJournalUpToChosenDay()
{
    // Zero stands for no usable day, and the purge ends here without a message of its own.
    if (chosenDay() == 0.0)
        return;
    // The question says what will go, counted before it is asked.
    const QString shown = purgeDateEdit->text();
    const int rows = countJournalToPurge(m_context.database(), chosenDay());
    if (rows == 0) {
        m_context.messageBox().notice(m_context.traduci(UserText("[PULIZIA_NIENTE]",
                                                                 "There are no movements up to %1: nothing has been "
                                                                 "deleted.",
                                                                 {shown})),
                                      this);
        return;
    }
    // One row takes the singular text, with the date as %1. For 12 rows, %1 is 12 and %2 the date.
    const UserText question = rows == 1 ? UserText("[CONFERMA_PULIZIA_UNO]",
                                                   "Delete the one movement up to %1? This cannot be undone.", {shown})
                                        : UserText("[CONFERMA_PULIZIA]",
                                                   "Delete the %1 movements up to %2? This cannot be undone.",
                                                   {QString::number(rows), shown});
    if (!m_context.messageBox().question(QStringLiteral("   ") + m_context.traduci(question) + QStringLiteral("    "),
                                         this))
        return;
    // Read again after the answer: this value, not the one counted with, goes to the purge, and
    // zero still stops it.
    const double day = chosenDay();
    if (day == 0.0)
        return;
    purgeJournal(m_context.journal(), day);
    m_context.messageBox().notice(m_context.traduci(QStringLiteral("[CANC_OK]")), this);
}

// Calling the base class is what closes the dialog, so when FormClose() returns false the window
// simply stays open.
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
    for (FieldBinding* binding : settingsBox->findChildren<FieldBinding*>()) {
        // Turns true only if commit() returns normally; after an exception it is still false once
        // the guard has run.
        bool written = false;
        guard::run([&] {
            binding->commit();
            written = true;
        });
        if (!written && m_context.ending()) {
            qWarning("The owner's name and the default markup were not stored: the program was told to end");
            // Drops the pending edits and lets the window close, since keeping it open for a
            // correction would hold up the end of the program.
            guard::run([this] { m_context.settings().cancel(); });
            return true;
        }
        if (!written) {
            // The focus goes to the first refused edit. Values committed before it stay in the
            // row, which is not posted yet; the next attempt to close commits every binding again.
            binding->control()->setFocus();
            return false;
        }
    }
    // A failed post is reported and leaves the stored row as it was.
    guard::run([this] {
        db::Table& settings = m_context.settings();
        // Posting makes sense only for a row in editing, which the caller is expected to have
        // started.
        if (!settings.isOpen() || !settings.isEditing())
            return;
        try {
            settings.post();
        } catch (...) {
            // Cancelling ends the editing, and throwing again passes the error to the guard around
            // this block.
            settings.cancel();
            throw;
        }
    });
    // Also reached after a failed post, so that failure does not keep the window open, unlike a
    // refused value.
    return true;
}

void TManutenzioneForm::showEvent(QShowEvent* e)
{
    // A spontaneous event comes from the window system, such as a restore after minimising;
    // centring then would move a window the user has placed.
    if (!e->spontaneous())
        centreOnScreen(this);
    // The callback is assigned from outside after construction, so it is checked at each showing.
    btnCartaVini->setEnabled(bool(showWineListSettings));
    QDialog::showEvent(e);
}
