/*
 * Opens the about window twice from the menu of a running program and compares what the two
 * showings display. The window is modal, so each turn of the loop first queues a script, then
 * triggers the menu action; the script reads the texts, clicks the web address and closes the
 * window. The texts, dialog results and opened addresses gather in lists that are checked after
 * the loop.
 */
#include "RunningProgram.h"
#include "TestMain.h"

#include "info/InfoForm.h"
#include "os/Shell.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

// The about window, opened from the help menu again and again.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void opensAgainAndAgainTranslatedOnce()
    {
        RunningProgram run;
        RecordingShell shell;
        Shell::install(&shell);
        const TMainForm& main = run.main();
        QList<QStringList> seen;
        QList<int> results;
        for (int showing = 0; showing < 2; ++showing) {
            // `showing` is captured by value, so the script keeps the number of its own turn; the
            // lists are captured by reference to outlive it.
            run.modal.scripts << [&, showing](QDialog& dialog) {
                auto& info = static_cast<TfrmInfo&>(dialog);
                // Checked before anything is clicked, because the second showing relies on this
                // focus to close by Enter.
                QVERIFY(info.OKButton->hasFocus());
                seen << QStringList{info.windowTitle(),          info.titleLabel->text(),   info.Comments->text(),
                                    info.ProductName->text(),    info.addressLabel->text(), info.telephoneLabel->text(),
                                    info.webAddressLabel->text()};
                QTest::mouseClick(info.webAddressLabel, Qt::LeftButton);
                // Closed by a click on OK the first time, by Enter (OK has the
                // focus) the second.
                if (showing == 0)
                    QTest::mouseClick(info.OKButton, Qt::LeftButton);
                else
                    QTest::keyClick(info.OKButton, Qt::Key_Return);
                QVERIFY(!info.isVisible());
                results << info.result();
            };
            run.main().findChild<QAction*>("Informazioni1")->trigger();
        }
        Shell::install(nullptr);

        // A failed check inside a script leaves only the script, so the count is verified before
        // at(0) and at(1) are read.
        QCOMPARE(seen.size(), 2);
        // A window translated again over its own result, or given the version twice, would differ
        // at the second showing.
        QCOMPARE(seen.at(1), seen.at(0));
        const QStringList& texts = seen.at(0);
        QCOMPARE(texts.at(0), main.context().traduci("[INFORMAZIONI]"));
        QCOMPARE(texts.at(1), main.context().traduci("[TITOLO]") + " 04.03");
        QCOMPARE(texts.at(2), main.context().traduci("[DESCRIZIONE_SOFTWARE]"));
        QCOMPARE(texts.at(3), "Enocell Software");
        QCOMPARE(texts.at(6), QStringLiteral(ENOCELL_VENDOR_URL));
        // A token without translation keeps its square bracket, as in "[TITOLO]", so a bracket or
        // an empty text gives it away.
        for (const QString& text : texts)
            QVERIFY2(!text.contains('[') && !text.isEmpty(), qPrintable(text));
        QCOMPARE(results, (QList<int>{QDialog::Accepted, QDialog::Accepted}));
        QCOMPARE(shell.opened, (QStringList{ENOCELL_VENDOR_URL, ENOCELL_VENDOR_URL}));
        QVERIFY(run.box.shown.isEmpty());
    }
};

ENOCELL_TEST(AboutTest)
#include "AboutTest.moc"
