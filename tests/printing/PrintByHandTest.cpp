/*
 * Drives whole print runs with simulated mouse and keyboard input and checks which rows reach the
 * preview. Printing starts the program on seeded cards and journal rows, and its print method
 * queues one script for the selection window and one for the preview, clicks the menu entry and
 * returns what was captured. The tests cover group, wine list and date selections, the saving of a
 * preview's rows as CSV or a workbook, and moving through a long preview. Several also check that
 * no filter stays on the tables afterwards.
 */
#include "MenuClicks.h"
#include "PrintTesting.h"
#include "TestMain.h"

#include "data/SheetReader.h"

#include "os/FileDialogs.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace printing_test;

namespace {

// Catalogue IDs for the two printouts that seed adds; being a plain enum, they convert to the int
// that print takes.
enum Printout { Cards = 30, Journal = 31 };

void seed(TempDataDir& dir)
{
    // The last value is the wine list flag. Rossi has two wines on the list and one, Dolcetto, off
    // it, so the group and the flag each have something to leave out. The names are not in
    // alphabetical order here, which lets a test notice the sorting.
    const QVariantList rows[] = {
        {"Barolo", "Rossi", 1},   {"Dolcetto", "Rossi", 0}, {"Nebbiolo", "Rossi", 1},
        {"Arneis", "Bianchi", 1}, {"Rosato", "Rosati", 1},
    };
    for (const QVariantList& r : rows)
        addCard(dir, {{"Descrizione", r[0]}, {"Gruppo", r[1]}, {"Incarta", r[2]}});
    writeListTemplate(dir, "lista.frf", "Schede");
    writeListTemplate(dir, "diario.frf", "giornale");
    addPrintout(dir, Cards, "lista.frf", "*", "C");
    addPrintout(dir, Journal, "diario.frf", "G", "G");
    // Two rows lie exactly on the bounds of February and one on either side, so a range that left
    // out its own end days would lose a row.
    addJournalRow(dir, "2026-01-10", "January");
    addJournalRow(dir, "2026-02-01", "first of February");
    addJournalRow(dir, "2026-02-28", "end of February");
    addJournalRow(dir, "2026-03-01", "March");
}

// Selects what a box holds and types over it.
void typeOver(QWidget* box, const QString& text)
{
    // With an empty text keyClicks sends nothing and the old content stays selected, which is why
    // callers that want an empty box press Delete afterwards.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// A date as the box shows it, in its own locale's short format.
QString typed(const DateEdit* box, const QDate& day) { return box->locale().toString(day, box->displayFormat()); }

// The base class has already built the program on the seeded directory when this constructor shows
// the window. A failed check here only leaves the constructor, so the test function goes on with
// the failure recorded.
struct Printing : RunningProgram {
    Printing() : RunningProgram(seed)
    {
        main().show();
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
    }
    // Picks the printout from the print menu with the mouse; `select` works the
    // selection window, the preview's lines are captured, then `browse` works
    // the preview.
    Preview print(int id, const std::function<void(TSelezioneForm&)>& select,
                  const std::function<void(report::PreviewWindow&)>& browse = {})
    {
        Preview preview;
        const ScriptedModal::Script capturing = capture(preview, main());
        modal.scripts = {[select](QDialog& d) { select(static_cast<TSelezioneForm&>(d)); },
                         [capturing, browse](QDialog& d) {
                             // browse comes before the capture, so the captured lines and filter
                             // state are those left after browsing.
                             if (browse)
                                 browse(static_cast<report::PreviewWindow&>(d));
                             capturing(d);
                         }};
        menu_clicks::click(main(), "Stampe1", printEntry(main(), id));
        // The scripts refer to the local preview, so they are dropped before it is returned.
        modal.scripts.clear();
        return preview;
    }
};

}

// Print runs as a person makes them: the entry picked in the menu, the
// selection typed and clicked, confirmed with Enter, the preview browsed.
class PrintByHandTest : public QObject {
    Q_OBJECT
private slots:
    void aTypedGroupAndTheWineListChoice()
    {
        Printing run;
        const Preview p = run.print(Cards, [](TSelezioneForm& w) {
            typeOver(w.selGruppo->lineEdit(), "Rossi");
            QTest::mouseClick(w.incarta, Qt::LeftButton);
            QTest::keyClick(w.selGruppo->lineEdit(), Qt::Key_Return);
        });
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        QVERIFY(p.shown);
        // Dolcetto is in the group but off the list, and Arneis is on the list but in another
        // group.
        QCOMPARE(p.lines, QStringList({"Barolo", "Nebbiolo"}));
        QCOMPARE(p.filterMode, data::FilterMode::Selection);

        // The next run keeps the group typed and the choice clicked; lifting
        // the group by clearing its text and choosing every wine by keyboard.
        const Preview again = run.print(Cards, [](TSelezioneForm& w) {
            QCOMPARE(w.selGruppo->currentText(), QStringLiteral("Rossi"));
            QVERIFY(w.incarta->isChecked());
            typeOver(w.selGruppo->lineEdit(), "");
            // typeOver has only selected the old group; this key removes it.
            QTest::keyClick(w.selGruppo->lineEdit(), Qt::Key_Delete);
            w.noincarta->setFocus();
            QTest::keyClick(w.noincarta, Qt::Key_Space);
            QTest::mouseClick(w.confirmButton, Qt::LeftButton);
        });
        QCOMPARE(again.lines, QStringList({"Arneis", "Barolo", "Dolcetto", "Nebbiolo", "Rosato"}));
    }

    void aTypedDateRange()
    {
        Printing run;
        const Preview p = run.print(Journal, [](TSelezioneForm& w) {
            // The date is typed in the box's own display format, so the test does not depend on
            // the locale it runs in.
            typeOver(w.dadata, typed(w.dadata, QDate(2026, 2, 1)));
            QTest::keyClick(w.dadata, Qt::Key_Tab);
            // Tab has to lead straight from the first date to the second, as someone typing a
            // range expects.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.adata));
            typeOver(w.adata, typed(w.adata, QDate(2026, 2, 28)));
            QTest::keyClick(w.adata, Qt::Key_Return);
        });
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        QCOMPARE(p.lines, QStringList({"first of February", "end of February"}));
        // The filter was on while the preview was captured and has to be off again once the run is
        // over.
        QVERIFY(p.journalFiltered);
        QVERIFY(!run.main().context().journal().filtered());
    }

    // The preview saves the rows behind its pages as CSV: the cards the
    // selection chose, or the journal's days.
    void thePreviewSavesItsRowsAsCsv()
    {
        Printing run;
        ScriptedFileDialogs files;
        FileDialogs::install(&files);
        const QString cardsFile = run.dir.file("cards.csv"), journalFile = run.dir.file("journal.csv");
        // The answers are used up in order, one for each save, so they must stand in the order of
        // the print runs below.
        files.answers << cardsFile << journalFile;
        // A correction of the stock is told apart by its own column.
        run.dir.exec(R"(UPDATE "Giornale" SET "Rettifica" = 1 WHERE "Descrizione" = 'end of February')");
        // Builds a browse step that triggers the named action; a preview without that action fails
        // the check before it is used.
        const auto save = [](const char* action) {
            return [action](report::PreviewWindow& preview) {
                auto* choice = preview.findChild<QAction*>(QLatin1String(action));
                QVERIFY(choice);
                choice->trigger();
            };
        };
        run.print(
            Cards,
            [](TSelezioneForm& w) {
                typeOver(w.selGruppo->lineEdit(), "Rossi");
                QTest::keyClick(w.selGruppo->lineEdit(), Qt::Key_Return);
            },
            save("actSaveCsvPlain"));
        // Only the first date is typed, so the range is open upwards and takes in the March row as
        // well as the two of February.
        run.print(
            Journal,
            [](TSelezioneForm& w) {
                typeOver(w.dadata, typed(w.dadata, QDate(2026, 2, 1)));
                QTest::keyClick(w.dadata, Qt::Key_Return);
            },
            save("actSaveCsvSheet"));
        // The journal's rows as a workbook too, from the same menu.
        const QString journalSheet = run.dir.file("journal.xlsx");
        files.answers << journalSheet;
        run.print(
            Journal,
            [](TSelezioneForm& w) {
                typeOver(w.dadata, typed(w.dadata, QDate(2026, 2, 1)));
                QTest::keyClick(w.dadata, Qt::Key_Return);
            },
            save("actSaveXlsx"));
        // files is local to this test, so it is taken out of use before it is destroyed. The
        // checks that can leave the function early come after this line for the same reason.
        FileDialogs::install(nullptr);
        data::SheetSource sheet(journalSheet);
        data::SourceRow first;
        QVERIFY(sheet.next(first));
        QCOMPARE(first.cells.value(1), QVariant(QString("Load")));
        QCOMPARE(first.cells.value(0).typeId(), QMetaType::QDate);
        QCOMPARE(sheet.header().last(), "Adjustment");
        // The first row is 1 February, an ordinary load; the next is 28 February, which the update
        // above marked as a correction.
        QCOMPARE(first.cells.value(8), QVariant(false));
        QVERIFY(sheet.next(first));
        QCOMPARE(first.cells.value(8), QVariant(true));
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        // The file ends its rows with CR LF, and skipping empty parts drops the piece after the
        // last one, so the size is the header plus the rows.
        const auto lines = [](const QString& path) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        };
        const QStringList cards = lines(cardsFile);
        QCOMPARE(cards.size(), 4);
        QVERIFY2(cards.at(0).startsWith("Code,Wine name,"), qPrintable(cards.at(0)));
        // The seeded cards have no code, so each line begins with the separator.
        QVERIFY(cards.at(1).startsWith(",Barolo,") && cards.at(2).startsWith(",Dolcetto,")
                && cards.at(3).startsWith(",Nebbiolo,"));
        const QStringList journal = lines(journalFile);
        QCOMPARE(journal.size(), 4);
        QVERIFY2(journal.at(1).contains("Load") && journal.at(1).contains("first of February"),
                 qPrintable(journal.at(1)));
        // Yes/no as the spreadsheet flavour writes them; its separator goes with the locale.
        const QRegularExpression lastField(QStringLiteral("[,;]([^,;]*)$"));
        QCOMPARE(lastField.match(journal.at(0)).captured(1), "Adjustment");
        QCOMPARE(lastField.match(journal.at(1)).captured(1), "0");
        QVERIFY2(journal.at(2).contains("end of February"), qPrintable(journal.at(2)));
        QCOMPARE(lastField.match(journal.at(2)).captured(1), "1");
        QVERIFY(!run.main().context().journal().filtered() && !run.main().context().cards().filtered());
    }

    void anEmptiedDateLiftsItsBound()
    {
        Printing run;
        const Preview p = run.print(Journal, [](TSelezioneForm& w) {
            // Starting on 2 February leaves out the row of the 1st, while the emptied second date
            // lets the March row through.
            typeOver(w.dadata, typed(w.dadata, QDate(2026, 2, 2)));
            typeOver(w.adata, "");
            QTest::keyClick(w.adata, Qt::Key_Delete);
            QTest::keyClick(w.adata, Qt::Key_Return);
        });
        QCOMPARE(p.lines, QStringList({"end of February", "March"}));
    }

    // Browsed with the mouse and the keyboard, then closed by its button.
    void thePreviewIsBrowsedAndClosed()
    {
        Printing run;
        // The numbers are padded to three digits, as in Wine 007, so that sorting by name follows
        // the count and Wine 149 comes last.
        for (int i = 0; i < 150; ++i)
            run.dir.exec("INSERT INTO Schede (Descrizione, Gruppo) VALUES (?, 'Lungo')",
                         {QStringLiteral("Wine %1").arg(i, 3, 10, QLatin1Char('0'))});
        QList<int> pages;
        bool closed = false;
        const Preview p = run.print(
            Cards,
            [](TSelezioneForm& w) {
                typeOver(w.selGruppo->lineEdit(), "Lungo");
                QTest::keyClick(w.selGruppo->lineEdit(), Qt::Key_Return);
            },
            [&](report::PreviewWindow& preview) {
                // With at least three pages the second page cannot also be the last, so the Next
                // and Last buttons are told apart.
                QVERIFY(preview.report().pageCount() >= 3);
                QTest::mouseClick(preview.findChild<QToolButton*>("btnNext"), Qt::LeftButton);
                pages << preview.currentPage();
                QTest::mouseClick(preview.findChild<QToolButton*>("btnLast"), Qt::LeftButton);
                pages << preview.currentPage();
                auto* number = preview.findChild<QSpinBox*>("pageNumber");
                // The box counts pages from 1 while currentPage counts from 0, so typing 1 is
                // expected to give 0.
                typeOver(number, "1");
                QTest::keyClick(number, Qt::Key_Return);
                pages << preview.currentPage();
                auto* search = preview.findChild<QLineEdit*>("searchText");
                // Typed in lower case although the cards say Wine, so the search must ignore case.
                // It starts from the first page and has to reach the last.
                typeOver(search, "wine 149");
                QTest::keyClick(search, Qt::Key_Return);
                pages << preview.currentPage();
                QTest::mouseClick(preview.findChild<QToolButton*>("btnClose"), Qt::LeftButton);
                // Noted here because the preview is only at hand inside the script.
                closed = !preview.isVisible();
            });
        // The size is checked first because a script that stopped early would leave fewer entries
        // than the at calls below read.
        QCOMPARE(pages.size(), 4);
        QCOMPARE(pages.at(0), 1);
        QVERIFY(pages.at(1) >= 2);
        QCOMPARE(pages.at(2), 0);
        QCOMPARE(pages.at(3), pages.at(1)); // the last wine is on the last page
        QVERIFY(closed);
        QCOMPARE(p.lines.size(), 150);
        QVERIFY(!run.main().context().cards().filtered());
        QCOMPARE(run.main().context().cardFilterMode(), data::FilterMode::None);
    }
};

ENOCELL_TEST(PrintByHandTest)
#include "PrintByHandTest.moc"
