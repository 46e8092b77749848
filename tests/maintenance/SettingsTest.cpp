/*
 * Opens the maintenance dialog in a running program, types into its owner and markup edits, and
 * checks what closing it leaves in Configurazione, the window title, the status line and the
 * cards. A test queues a script before it triggers the menu action; the script works the dialog
 * while it is up, and the checks after openMaintenance read the state once it has closed. Results
 * are read both through the program's own tables and straight from the database, so a value held
 * only in memory does not pass.
 */
#include "RunningProgram.h"
#include "TestMain.h"

#include "maintenance/ManutenzioneForm.h"
#include "shell/HintStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

// The owner's name and the default markup, edited in the maintenance window
// and stored however the window is closed.
class SettingsTest : public QObject {
    Q_OBJECT

    static void openMaintenance(RunningProgram& run, std::function<void(TManutenzioneForm&)> script)
    {
        // Queued before the action fires, because the script has to be waiting when the dialog
        // comes up. The cast is unchecked: the action must open a TManutenzioneForm.
        run.modal.scripts << [script](QDialog& dialog) { script(static_cast<TManutenzioneForm&>(dialog)); };
        run.main().findChild<QAction*>("Manutenzione1")->trigger();
    }

    static void retype(QLineEdit* edit, const QString& text)
    {
        // Clearing and typing go through key events, so the edit's own input checks apply as they
        // would for a user; setText would bypass them.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

private slots:
    void ownerNameIsStoredOnCloseAndShownAtOnce()
    {
        RunningProgram run;
        openMaintenance(run, [](TManutenzioneForm& form) {
            retype(form.ownerEdit, "Cantina Rossi");
            form.close(); // the close box: no button pressed
            QVERIFY(!form.isVisible());
        });
        QVERIFY(run.box.shown.isEmpty());
        QVERIFY(!run.main().context().settings().isEditing());
        QCOMPARE(run.dir.scalar(R"(SELECT "Utente" FROM "Configurazione")").toString(), "Cantina Rossi");
        QCOMPARE(run.main().windowTitle(), run.main().context().traduci("[TITOLO]") + " - Cantina Rossi");
        QCOMPARE(run.main().StatusLine->ownerPanel()->text(), "Cantina Rossi");

        // After the restart the title can only come from the stored row, not from what was typed
        // in the earlier run.
        run.restart();
        QCOMPARE(run.main().windowTitle(), run.main().context().traduci("[TITOLO]") + " - Cantina Rossi");
    }

    void markupReachesOnlyCardsCreatedAfterwards()
    {
        RunningProgram run([](TempDataDir& dir) { addCard(dir, {{"Descrizione", "Barolo"}, {"Ricarico", 2.0}}); });
        openMaintenance(run, [](TManutenzioneForm& form) {
            retype(form.markupEdit, "2,5"); // either decimal separator is a number
            QTest::keyClick(&form, Qt::Key_Escape);
            QVERIFY(!form.isVisible());
        });
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        QCOMPARE(run.dir.scalar(R"(SELECT "Ricarico" FROM "Configurazione")").toDouble(), 2.5);
        QCOMPARE(run.dir.scalar(R"(SELECT "Ricarico" FROM "Schede" WHERE "Descrizione" = 'Barolo')").toDouble(), 2.0);

        db::Table& cards = run.main().context().cards();
        // The new record takes its markup from the settings just stored, 2.5, while the Barolo
        // keeps its 2.0. It is cancelled below, so no half-filled card is posted.
        cards.append();
        QCOMPARE(cards.field("Ricarico").asFloat(), 2.5);
        cards.cancel();
    }

    void aMarkupThatIsNoNumberKeepsTheWindowOpen()
    {
        RunningProgram run;
        const double stored = run.dir.scalar(R"(SELECT "Ricarico" FROM "Configurazione")").toDouble();
        openMaintenance(run, [&](TManutenzioneForm& form) {
            retype(form.ownerEdit, "Enoteca Blu");
            // Typed, the letters are refused at once; pasted, they are read on leaving.
            retype(form.markupEdit, "due");
            QCOMPARE(form.markupEdit->text(), QString());
            QApplication::clipboard()->setText("due");
            QTest::keyClick(form.markupEdit, Qt::Key_V, Qt::ControlModifier);
            form.close();
            QVERIFY(form.isVisible());
            QCOMPARE(run.box.shown.size(), 1);
            QCOMPARE(run.box.shown.first().kind, MessageBox::Kind::Error);
            QVERIFY2(run.box.shown.first().text.contains("due"), qPrintable(run.box.shown.first().text));
            // The edit shows the stored markup again; the name typed is still there.
            QCOMPARE(form.markupEdit->text().toDouble(), stored);
            QCOMPARE(form.ownerEdit->text(), "Enoteca Blu");
            // The refused text was replaced by the stored markup, so the second close finds a
            // number and goes through without another message.
            form.close();
            QVERIFY(!form.isVisible());
        });
        QCOMPARE(run.box.shown.size(), 1);
        QCOMPARE(run.dir.scalar(R"(SELECT "Ricarico" FROM "Configurazione")").toDouble(), stored);
        QCOMPARE(run.dir.scalar(R"(SELECT "Utente" FROM "Configurazione")").toString(), "Enoteca Blu");
    }
};

ENOCELL_TEST(SettingsTest)
#include "SettingsTest.moc"
