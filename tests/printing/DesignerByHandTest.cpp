/*
 * Prints a one-card list, opens the designer on the template that printout used, moves a text with
 * the arrow keys and saves. The selection window and the preview are answered by the first pair of
 * scripts, the designer by a later one that does the editing. Positions recorded inside that
 * script are checked after it returns, and the template file is then read back from the data
 * directory.
 */
#include "MenuClicks.h"
#include "PrintTesting.h"
#include "TestMain.h"

#include "report_ui/DesignerCanvas.h"
#include "report_ui/DesignerWindow.h"

#include <QFile>
#include <QTest>
#include <QTreeWidget>

using namespace printing_test;

// The designer reached from the help menu after a printout, its template
// changed with the mouse and the keys and saved with Ctrl+S.
class DesignerByHandTest : public QObject {
    Q_OBJECT
private slots:
    void movesATextOfTheLastPrintoutAndSavesIt()
    {
        RunningProgram run([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barolo"}});
            writeListTemplate(dir, "lista.frf", "Schede");
            addPrintout(dir, 30, "lista.frf", "*", "C");
        });
        run.main().show();
        run.main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.main()));
        // Return confirms the selection window and Escape leaves the preview; the count of two
        // dialogs further down shows that both came up.
        run.modal.scripts = {[](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
                             [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }};
        menu_clicks::click(run.main(), "Stampe1", printEntry(run.main(), 30));
        QCOMPARE(run.modal.shown.size(), 2);
        // The dialogs took the activation from the main window, so it is asked for again before
        // the next menu click.
        run.main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.main()));

        QRectF before, after;
        run.modal.scripts = {[&](QDialog& d) {
            auto* designer = qobject_cast<report::DesignerWindow*>(&d);
            QVERIFY2(designer, "the designer was expected");
            // The fields by the captions the card window uses, each name as its hint.
            QHash<QString, QString> hints;
            const QTreeWidget* tree = designer->findChild<QTreeWidget*>("fieldTree");
            // value(0) gives a null pointer when the tree has no such entry, which the next check
            // catches before the children are read.
            const QTreeWidgetItem* cards = tree->findItems("Schede", Qt::MatchExactly).value(0);
            QVERIFY(cards);
            for (int i = 0; i < cards->childCount(); ++i)
                hints.insert(cards->child(i)->text(0), cards->child(i)->toolTip(0));
            QCOMPARE(hints.value("Purchase price"), "[Schede.\"Prezzo_Acq\"]");
            QCOMPARE(hints.value("Bottle size"), "[Schede.\"Capacita\"]");
            QVERIFY(!hints.contains("Prezzo_Acq") && !hints.contains("Capacita"));
            QCOMPARE(hints.value("Pronto"), "[Schede.\"Pronto\"]"); // no caption: its name
            report::DesignerCanvas& canvas = *designer->canvas();
            report::DesignerDocument& doc = designer->document();
            int memo = -1;
            for (int i = 0; i < doc.objectCount(); ++i)
                if (doc.object(i)->name == QLatin1String("Memo1"))
                    memo = i;
            QVERIFY(memo >= 0);
            before = doc.object(memo)->rect;
            // The object's rectangle is in document units, so its centre is converted to canvas
            // pixels for the click. The click must select the memo first, since the arrow keys act
            // on the selection.
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.toPixels(before.center()).toPoint());
            QCOMPARE(doc.selection(), QList<int>({memo}));
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(&canvas, Qt::Key_Right);
            after = doc.object(memo)->rect;
            QTest::keyClick(&canvas, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(&canvas, Qt::Key_W, Qt::ControlModifier);
        }};
        menu_clicks::click(run.main(), "Aiuto1", "Personalizzazionestampe1");
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        // Each key press moves the text by one unit. Had the script stopped early, both rectangles
        // would still be null and 0 would be compared with 5, so the test fails then too.
        QCOMPARE(after.left(), before.left() + 5);
        QFile saved(run.dir.file("lista.frf"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The new position has to be in the file itself, not only in the open document.
        QVERIFY2(text.contains("x=\"15\""), text.constData());
    }
};

ENOCELL_TEST(DesignerByHandTest)
#include "DesignerByHandTest.moc"
