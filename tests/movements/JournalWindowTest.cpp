/*
 * Drives the movement journal window with simulated mouse and key events, then checks both what it
 * lists and what it leaves in the database. Each test builds its own session over a freshly seeded
 * cellar, so no test depends on another's writes. A script is queued on the session before the
 * action that shows a window, and it works on that window while it is open. Journal rows and card
 * stock are read back through the session. The expected figures hang on the seeded quantities and
 * on the order of the seeded rows, so a change to the seed reaches nearly every test.
 */
#include "MovementSession.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include "movements/JournalForm.h"
#include "movements/JournalModel.h"
#include "widgets/DateEdit.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// The journal window over four movements of two wines: listed, narrowed,
// sorted, and a movement reversed after the question, all by mouse and keys.
class JournalWindowTest : public QObject {
    Q_OBJECT

    static void seed(TempDataDir& d)
    {
        // The Barolo goes in first because the tests read it back as card 1 and the Chianti as
        // card 2. Its stock of 20 is set here directly and is not the sum of its journal rows,
        // which is 10.
        addCard(d, {{"Codice", "BAR-16"}, {"Descrizione", "Barolo"}, {"Anno", "2016"}, {"Quantita", 20.0}});
        addCard(d, {{"Codice", "CHI-20"}, {"Descrizione", "Chianti"}, {"Anno", "2020"}, {"Quantita", 3.0}});
        // The rows are in date order, so a row's place here is also its row in the window when it
        // opens.
        const char* rows[][5] = {{"C", "2026-01-05", "BAR-16", "Barolo", "12"},
                                 {"S", "2026-02-10", "CHI-20", "Chianti", "-3"},
                                 {"C", "2026-03-01", "CHI-20", "Chianti", "6"},
                                 {"S", "2026-03-05", "BAR-16", "Barolo", "-2"}};
        // The year follows from the end of the code: BAR-16 gives 2016, and any other code gives
        // 2020. A new wine in the rows would need this condition extended.
        for (const auto& r : rows)
            d.exec(
                R"(INSERT INTO "Giornale" ("Causale", "Data", "Codice", "Descrizione", "Anno", "Quantita", "Prezzo_acq", "Prezzo_ven")
                      VALUES (?, ?, ?, ?, ?, ?, 10, 20))",
                {r[0], r[1], r[2], r[3], QString(r[2]).right(2) == "16" ? "2016" : "2020", QString(r[4]).toDouble()});
    }

    // Opens the window from the main menu and runs the script on it.
    static void open(MovementSession& s, const std::function<void(TfrmGiornale&)>& script)
    {
        // Queued before the menu click below, since the script has to be waiting when the window
        // appears. A failed check inside the script returns from the script alone, so the window
        // is still closed here and the checks after open() still run.
        s.modal.scripts << [script](QDialog& shown) {
            script(static_cast<TfrmGiornale&>(shown));
            if (shown.isVisible())
                shown.close();
        };
        s.main().Giornale1Click();
    }
    // Reads the texts as displayed, in the model's present row order, so the result reflects
    // whatever narrowing and sorting is in force.
    static QStringList column(TfrmGiornale& w, int column)
    {
        QStringList texts;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            texts << w.model()->index(r, column).data().toString();
        return texts;
    }
    // Goes through a real mouse press on the viewport, whose coordinates visualRect uses, so that
    // selection and button states follow as they do for a user.
    static void clickRow(TfrmGiornale& w, int row)
    {
        const QRect cell = w.journalGrid->visualRect(w.model()->index(row, 0));
        QTest::mouseClick(w.journalGrid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void clickTitle(TfrmGiornale& w, int column)
    {
        QHeaderView* header = w.journalGrid->horizontalHeader();
        // Aims at the middle of the title, away from the edges where a press would start resizing:
        // a section at 100 that is 60 wide is clicked at 130.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    }

    // Handed to the session to choose the database engine; the column width test leaves it out, as
    // it checks layout only.
    const bool m_onServer;

public:
    explicit JournalWindowTest(bool onServer) : m_onServer(onServer) {}

private slots:
    // The tests type and compare dates as day/month/year, so the locale is fixed rather than taken
    // from the machine. The default is process-wide, which is why it is put back afterwards.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // The wine's name takes the room the others leave at any width: the
    // others keep their titles whole while there is room for both, and give
    // up the room beyond their texts before the name drops below 30
    // characters. No column is pushed out of sight.
    void nameColumnTakesTheRoom()
    {
        MovementSession s(seed);
        open(s, [](TfrmGiornale& w) {
            QHeaderView* header = w.journalGrid->horizontalHeader();
            const int nameLeast = 30 * w.journalGrid->fontMetrics().averageCharWidth();
            for (int width : {900, 1100, 1600}) {
                w.resize(width, w.height());
                // Lets the pending resize and layout events run, otherwise the widths measured
                // below could still be those of the previous size.
                QCoreApplication::processEvents();
                const QString at = QString::number(width);
                QVERIFY2(header->sectionSize(data::JournalView::Name) >= nameLeast, qPrintable(at));
                QVERIFY2(header->length() <= w.journalGrid->viewport()->width(), qPrintable(at));
                for (int c = 0; c < data::JournalView::ColumnCount; ++c) {
                    if (c == data::JournalView::Name)
                        continue;
                    QVERIFY2(header->sectionSize(c) < header->sectionSize(data::JournalView::Name), qPrintable(at));
                    // Every kind, the longest codes and dates whole.
                    for (const QString& text : w.model()->widestTexts(c))
                        QVERIFY2(w.journalGrid->fontMetrics().horizontalAdvance(text) < header->sectionSize(c),
                                 qPrintable(at + " " + text));
                    // Whole titles are required only at the widest size; at 900 and 1100 a title
                    // may be cut as long as the texts fit.
                    if (width == 1600)
                        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(at));
                }
            }
        });
    }

    void listsNarrowsAndSorts()
    {
        MovementSession s(seed, {}, m_onServer);
        open(s, [](TfrmGiornale& w) {
            QCOMPARE(w.windowTitle(), QString("Movement journal"));
            QCOMPARE(column(w, data::JournalView::Name), QStringList({"Barolo", "Chianti", "Chianti", "Barolo"}));
            QCOMPARE(column(w, data::JournalView::Kind), QStringList({"Load", "Unload", "Load", "Unload"}));
            QCOMPARE(column(w, data::JournalView::Day).first(), QString("05/01/2026"));
            QCOMPARE(column(w, data::JournalView::Quantity), QStringList({"12", "-3", "6", "-2"}));
            QCOMPARE(w.lblConteggio->text(), QString("Movements listed: 4"));
            // The latest movement is the one selected.
            QCOMPARE(w.journalGrid->currentIndex().row(), 3);

            // Lower case on purpose: the search has to find "Chianti" whatever the case typed.
            drive::type(w.ricerca, "chi");
            QCOMPARE(column(w, data::JournalView::Name), QStringList({"Chianti", "Chianti"}));
            drive::type(w.ricerca, "");
            drive::type(w.dadata, "01/02/2026");
            // Tab leaves the box, which ends the entry of the date before the list is checked.
            QTest::keyClick(w.dadata, Qt::Key_Tab);
            drive::type(w.adata, "01/03/2026");
            QTest::keyClick(w.adata, Qt::Key_Tab);
            // Both ends of the range count: the movement of 1 March, the closing day itself,
            // stays, while those of 5 January and 5 March drop out.
            QCOMPARE(column(w, data::JournalView::Day), QStringList({"10/02/2026", "01/03/2026"}));
            QCOMPARE(w.lblConteggio->text(), QString("Movements listed: 2"));
            drive::type(w.dadata, "");
            QTest::keyClick(w.dadata, Qt::Key_Tab);
            drive::type(w.adata, "");
            QTest::keyClick(w.adata, Qt::Key_Tab);

            clickTitle(w, data::JournalView::Quantity);
            // The order is by number, not by text, which would put "12" before "6". A second click
            // on the same title turns it round.
            QCOMPARE(column(w, data::JournalView::Quantity), QStringList({"-3", "-2", "6", "12"}));
            clickTitle(w, data::JournalView::Quantity);
            QCOMPARE(column(w, data::JournalView::Quantity), QStringList({"12", "6", "-2", "-3"}));
            // A newly clicked title starts ascending, although the previous column was left
            // descending.
            clickTitle(w, data::JournalView::Name);
            QCOMPARE(column(w, data::JournalView::Name), QStringList({"Barolo", "Barolo", "Chianti", "Chianti"}));
        });
    }

    void reversesTheMovementClickedAfterTheQuestion()
    {
        MovementSession s(seed, {}, m_onServer);
        // The answers are used in order: No to the first question, Yes to the second.
        s.box.answers = {false, true};
        open(s, [&](TfrmGiornale& w) {
            clickRow(w, 0); // the load of 12 Barolo
            QVERIFY(w.btnStorna->isEnabled());
            drive::click(w.btnStorna);
            QCOMPARE(s.journalRows(), 4); // answered No: nothing written
            drive::click(w.btnStorna);
            QCOMPARE(s.box.shown.size(), 2);
            QVERIFY2(s.box.shown.last().text.contains("Reverse the movement \"Load\" of 12 bottles of Barolo of "
                                                      + column(w, data::JournalView::Day).first() + "?"),
                     qPrintable(s.box.shown.last().text));
            QCOMPARE(s.journalRows(), 5);
            // Taking back a load removes bottles, so the new row reads as an unload, while the
            // original keeps its row and is only marked.
            QCOMPARE(column(w, data::JournalView::Kind),
                     QStringList({"Load (reversed)", "Unload", "Load", "Unload", "Reversal (Unload)"}));
            // The reversal is selected, and neither it nor its movement can be reversed again.
            QCOMPARE(w.journalGrid->currentIndex().row(), 4);
            QVERIFY(!w.btnStorna->isEnabled());
            clickRow(w, 0);
            QVERIFY(!w.btnStorna->isEnabled());
            clickRow(w, 1);
            QVERIFY(w.btnStorna->isEnabled());
        });
        QCOMPARE(s.journal("Causale", 4).toString(), QString("S"));
        QCOMPARE(s.journal("Quantita", 4).toDouble(), -12.0);
        QCOMPARE(s.journal("Data", 4).toString(), QString("2026-03-10")); // the day of the clock
        // The reversal points at the movement it takes back through that movement's ID; rows count
        // from 0, so 4 is the new one.
        QCOMPARE(s.journal("Storno", 4).toLongLong(), s.journal("ID", 0).toLongLong());
        // 20 bottles less the 12 of the load.
        QCOMPARE(s.card(1, "Quantita").toDouble(), 8.0);
        QVERIFY(s.errors().isEmpty());
    }

    // A reversal clicked in the window is one transaction of its reads and
    // three writes; the card table takes the corrected stock from it rather
    // than reading the cards again.
    void aReversalRunsInOneTransactionAndTheCardTableTakesIt()
    {
        if (m_onServer)
            QSKIP("the statements are counted on the file");
        MovementSession s(seed, {}, m_onServer);
        s.box.answers = {true};
        db::Table& cards = s.program->context().cards();
        // Puts the shared card table on the Barolo before the reversal, so the field read at the
        // end shows whether that loaded record was brought up to date.
        QVERIFY(cards.locate("ID", 1));
        QStringList statements;
        open(s, [&](TfrmGiornale& w) {
            clickRow(w, 0); // the load of 12 Barolo
            // Started after the row is clicked, so that only the statements caused by the button
            // are counted.
            StatementTrace trace(s.program->context().database());
            drive::click(w.btnStorna);
            statements = trace.readsAndWrites();
        });
        const QString all = statements.join('\n');
        // A pattern given to indexOf must match the whole string, hence the ".*" for whatever
        // follows BEGIN.
        const qsizetype begin = statements.indexOf(QRegularExpression("BEGIN.*"));
        const qsizetype commit = statements.indexOf(QRegularExpression("COMMIT"));
        QVERIFY2(begin >= 0 && commit > begin, qPrintable(all));
        // The count includes BEGIN and COMMIT; with the three writes, that leaves room for two
        // reads at most.
        QVERIFY2(commit - begin + 1 <= 7, qPrintable(all));
        QCOMPARE(statements.filter(QRegularExpression("^(UPDATE|INSERT)")).size(), 3);
        QVERIFY2(statements.mid(commit).filter("\"Schede\"").isEmpty(), qPrintable(all));
        // A fresh trace around the field read: the value must come from memory, without a
        // statement. The stored card is compared separately below.
        StatementTrace after(s.program->context().database());
        QCOMPARE(cards.field("Quantita").asFloat(), 8.0);
        QVERIFY2(after.readsAndWrites().isEmpty(), qPrintable(after.readsAndWrites().join('\n')));
        QCOMPARE(s.card(1, "Quantita").toDouble(), 8.0);
    }

    // A correction of the stock reads as one, and so does its reversal.
    void aCorrectionSaysSo()
    {
        MovementSession s(
            [](TempDataDir& d) {
                seed(d);
                // Added after the four seeded movements, so it is row 4 and its reversal row 5.
                // The insert leaves the card at 20, and reversing the -1 brings it to 21.
                d.exec(R"(INSERT INTO "Giornale" ("Causale", "Data", "Codice", "Descrizione", "Anno", "Quantita",
                          "Rettifica") VALUES ('S', '2026-03-06', 'BAR-16', 'Barolo', '2016', -1, 1))");
            },
            {}, m_onServer);
        s.box.answers = {true};
        open(s, [&](TfrmGiornale& w) {
            QCOMPARE(column(w, data::JournalView::Kind).last(), QString("Adjustment"));
            clickRow(w, 4);
            drive::click(w.btnStorna);
            QCOMPARE(column(w, data::JournalView::Kind).mid(4),
                     QStringList({"Adjustment (reversed)", "Reversal (Adjustment)"}));
        });
        QCOMPARE(s.journal("Rettifica", 5).toInt(), 1);
        QCOMPARE(s.card(1, "Quantita").toDouble(), 21.0);
    }

    void aRefusedReversalIsExplainedAndChangesNothing()
    {
        MovementSession s(
            [](TempDataDir& d) {
                seed(d);
                d.exec(
                    R"(UPDATE "Schede" SET "Quantita" = 5 WHERE "Codice" = 'BAR-16')"); // bottles sold since the load
            },
            {}, m_onServer);
        // The answer is Yes, so the refusal comes from the stock and not from the user: 5 bottles
        // cannot give back the 12 of the load.
        s.box.answers = {true};
        open(s, [&](TfrmGiornale& w) {
            clickRow(w, 0);
            drive::click(w.btnStorna);
        });
        QCOMPARE(s.journalRows(), 4);
        QCOMPARE(s.card(1, "Quantita").toDouble(), 5.0);
        QCOMPARE(s.errors().size(), 1);
        QVERIFY2(s.errors().first().contains("5 bottles in stock"), qPrintable(s.errors().first()));
    }

    void byKeyboardAlone()
    {
        MovementSession s(seed, {}, m_onServer);
        s.box.answers = {true};
        open(s, [&](TfrmGiornale& w) {
            QVERIFY(w.journalGrid->hasFocus());
            // From the latest up to the unload of 3 Chianti.
            QTest::keyClick(w.journalGrid, Qt::Key_Up);
            // The window opens on row 3, so two steps up reach row 1.
            QTest::keyClick(w.journalGrid, Qt::Key_Up);
            // Tab must leave the grid for the button instead of moving from cell to cell.
            QTest::keyClick(w.journalGrid, Qt::Key_Tab);
            QVERIFY(w.btnStorna->hasFocus());
            QTest::keyClick(w.btnStorna, Qt::Key_Return);
            QCOMPARE(s.journalRows(), 5);
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
        });
        // Reversing the unload of 3 writes +3, and the Chianti goes from 3 to 6.
        QCOMPARE(s.journal("Quantita", 4).toDouble(), 3.0);
        QCOMPARE(s.card(2, "Quantita").toDouble(), 6.0);
    }

    void theCardWindowOpensItsWinesMovements()
    {
        MovementSession s(seed, {}, m_onServer);
        QStringList listed;
        s.modal.scripts << [](QDialog& cards) {
            // The first card in name order is the Barolo.
            drive::click(cards.findChild<QToolButton*>("btnGiornale"));
            cards.close();
        };
        // Second in the queue because the journal opens from the card window's button. Had it
        // never run, the list would stay empty and the comparison at the end would fail.
        s.modal.scripts << [&](QDialog& shown) {
            auto& w = static_cast<TfrmGiornale&>(shown);
            listed = column(w, data::JournalView::Name);
            w.close();
        };
        s.main().ArchivioClick();
        QCOMPARE(listed, QStringList({"Barolo", "Barolo"}));
    }

    void oneWinesMovementsThenAll()
    {
        MovementSession s(seed, {}, m_onServer);
        // The wine is set before the window is shown, so the list is already narrowed when the
        // script starts.
        s.program->frmGiornale->showMovementsOf({"CHI-20", "Chianti", "2020"});
        s.modal.scripts << [](QDialog& shown) {
            auto& w = static_cast<TfrmGiornale&>(shown);
            QCOMPARE(column(w, data::JournalView::Name), QStringList({"Chianti", "Chianti"}));
            QCOMPARE(w.lblScheda->text(), QString("Movements of Chianti 2020 (CHI-20)"));
            drive::click(w.btnTutti);
            QCOMPARE(w.model()->rowCount(), 4);
            QVERIFY(!w.btnTutti->isVisible());
        };
        Modal::run(*s.program->frmGiornale);
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(JournalWindowTest)
#include "JournalWindowTest.moc"
