/*
 * Drives the journal purge with real key presses and clicks on the maintenance window of a running
 * program. The window is modal, so each test first queues a script and then triggers the menu
 * action, which runs the script while the window is open. Rows are inserted through the
 * RunningProgram callback, and the message box answers from a list. Afterwards purge() compares
 * the database, the main window's journal and the messages for many typed dates, while the second
 * test checks the SQL statements behind one purge.
 */
#include "RunningProgram.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include "db/DateValue.h"
#include "maintenance/ManutenzioneForm.h"
#include "widgets/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>

// The journal purge as the user runs it from the maintenance window, with the
// journal read back from the database afterwards.
class PurgeTest : public QObject {
    Q_OBJECT

    // Journal rows by their code; "today" is the fixed clock's day, 2026-03-10.
    static QList<QPair<QString, QVariant>> journal(const QString& kind)
    {
        // Only "empty" and "with undated" are told apart; "dated" falls through to the five dated
        // rows.
        if (kind == "empty")
            return {};
        // Two rows share the chosen day. The one at 18:30 shows that days are compared without
        // their time, so a purge up to 10 March takes it too.
        QList<QPair<QString, QVariant>> rows = {
            {"OLD", "2026-03-01"},      {"YESTERDAY", "2026-03-09"},
            {"TODAY", "2026-03-10"},    {"TODAY_EVENING", "2026-03-10 18:30:00"},
            {"TOMORROW", "2026-03-11"},
        };
        // One row holds NULL and the other an empty text; both count as undated.
        if (kind == "with undated")
            rows += {{"NO_DATE", QVariant()}, {"EMPTY_DATE", ""}};
        return rows;
    }

    // Reads the database itself, not the journal in memory. The inner query sorts by ID, so the
    // result can be compared with a list in insertion order.
    static QStringList codesLeft(const TempDataDir& dir)
    {
        const QString codes = dir.scalar(R"(SELECT group_concat("Codice", ',') FROM
            (SELECT "Codice" FROM "Giornale" ORDER BY "ID"))")
                                  .toString();
        // Splitting an empty string gives a list with one empty entry, which would not equal the
        // empty list expected for an empty journal.
        return codes.isEmpty() ? QStringList() : codes.split(',');
    }

private slots:
    void purge_data()
    {
        QTest::addColumn<QString>("journalKind");
        QTest::addColumn<QString>("day"); // typed in an Italian locale; empty: no date chosen
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("counted"); // rows named in the question; -1: nothing is shown

        // In the order of the rows in journal(), because the lists are compared with their order.
        const QStringList dated = {"OLD", "YESTERDAY", "TODAY", "TODAY_EVENING", "TOMORROW"};
        const QStringList all = dated + QStringList{"NO_DATE", "EMPTY_DATE"};
        // Four dated rows up to 10 March plus the two undated ones make the 6 of the question.
        QTest::newRow("today's date takes today's rows and every undated one")
            << "with undated"
            << "10/03/2026" << true << QStringList{"TOMORROW"} << 6;
        // OLD is dated exactly on the chosen day, so this row shows that the limit includes the
        // day itself.
        QTest::newRow("one row") << "dated"
                                 << "01/03/2026" << true << dated.mid(1) << 1;
        // Digits without separators are read as a date. A count of 0 still gives a notice, unlike
        // -1, where the box stays silent.
        QTest::newRow("a day before every row removes nothing, without asking") << "dated"
                                                                                << "01022026" << true << dated << 0;
        // A short day, month and year are accepted. Every dated row is later than that day, so the
        // 2 are the undated rows alone.
        QTest::newRow("undated rows go with any day") << "with undated"
                                                      << "1/2/26" << true << dated << 2;
        QTest::newRow("an empty journal") << "empty"
                                          << "10032026" << true << QStringList() << 0;
        // The typed year has to be respected: read as 15 June 2026, the same day and month would
        // take every row.
        QTest::newRow("a typed year before every row removes nothing") << "dated"
                                                                       << "15062025" << true << dated << 0;
        // The date must not roll over: 31 February counted on as 3 March would delete OLD.
        QTest::newRow("a day that does not exist does nothing") << "dated"
                                                                << "31/02/2026" << true << dated << -1;
        QTest::newRow("a text that is no date does nothing") << "dated"
                                                             << "1003" << true << dated << -1;
        // An empty box does not stand for "rows without a date": even the undated ones stay.
        QTest::newRow("no date does nothing") << "with undated"
                                              << "" << true << all << -1;
        // The question still names 6 rows, but no notice follows it.
        QTest::newRow("No keeps everything") << "with undated"
                                             << "10/03/2026" << false << all << 6;
    }

    void purge()
    {
        QFETCH(QString, journalKind);
        QFETCH(QString, day);
        QFETCH(bool, answer);
        QFETCH(QStringList, left);
        QFETCH(int, counted);
        // Set before the program is built, so that its date box reads the day first. The guard
        // restores the locale even when a failed check returns early.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        const auto systemLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });

        RunningProgram run([&](TempDataDir& dir) {
            for (const auto& [code, date] : journal(journalKind))
                dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Codice","Descrizione","Quantita")
                            VALUES ('C', ?, ?, 'Barolo', 6))",
                         {date, code});
        });
        QVERIFY2(run.startMessages.isEmpty(), qPrintable(run.startMessages.join('\n')));
        run.box.answers = {answer};
        QString shownDay;
        // Runs inside trigger() below, while the window is open. A failed check in here leaves
        // only this lambda, so the button is not pressed and the checks after trigger() still run.
        run.modal.scripts << [&](QDialog& dialog) {
            auto& form = static_cast<TManutenzioneForm&>(dialog);
            QVERIFY(form.purgeDateEdit->isEmpty()); // empty when the window is first opened
            // The window has to be active for the focus to be reported by focusWidget() below.
            form.activateWindow();
            form.purgeDateEdit->setFocus();
            QTest::keyClicks(form.purgeDateEdit, day);
            // Tab leaves the date box whatever it holds.
            QTest::keyClick(form.purgeDateEdit, Qt::Key_Tab);
            // Reached from an impossible date too, so a wrong text does not hold the focus in the
            // box.
            QCOMPARE(QApplication::focusWidget(), form.btnPulizia);
            // Read after Tab, when the box has finished with the typed text, and before the purge:
            // this is the text the messages have to quote.
            shownDay = form.purgeDateEdit->text();
            // Puts the journal on its last row, so that the checks below can tell a purge, which
            // goes to row 0, from none, which stays here.
            run.main().context().journal().last();
            QTest::keyClick(form.btnPulizia, Qt::Key_Space);
        };
        run.main().findChild<QAction*>("Manutenzione1")->trigger();
        // Without this check a window that never opened would leave the script unrun and shownDay
        // empty.
        QCOMPARE(run.modal.shown.size(), 1);

        QCOMPARE(codesLeft(run.dir), left);
        // The main window's journal shows what is left.
        QCOMPARE(run.main().context().journal().recordCount(), left.size());
        // A purge leaves the journal at its first row; a purge not done leaves it where it was.
        if (counted > 0 && answer && !left.isEmpty())
            QCOMPARE(run.main().context().journal().currentRow(), 0);
        else if (left.size() > 1)
            QCOMPARE(run.main().context().journal().currentRow(), int(left.size()) - 1);

        // The question names the day as the box shows it and the rows it will delete.
        QStringList expected;
        // A count of -1 matches no branch and leaves the list empty. The padding spaces belong to
        // the question and are compared as well.
        if (counted == 0)
            expected << "There are no movements up to " + shownDay + ": nothing has been deleted.";
        else if (counted == 1)
            expected << "   Delete the one movement up to " + shownDay + "? This cannot be undone.    ";
        else if (counted > 1)
            expected << "   Delete the " + QString::number(counted) + " movements up to " + shownDay
                            + "? This cannot be undone.    ";
        // The notice comes after the question, and only if the answer was yes.
        if (counted > 0 && answer)
            expected << run.main().context().traduci("[CANC_OK]");
        QCOMPARE(run.box.texts(), expected);
        // Only this input is certain to be shown as typed; the others may be rewritten by the box.
        if (day == "10/03/2026")
            QCOMPARE(shownDay, day);
        if (counted > 0)
            QCOMPARE(run.box.shown.first().kind, MessageBox::Kind::Question);
        // After a "No" the last message is the question itself, and with -1 there is no message to
        // look at, so both are left out.
        if (!expected.isEmpty() && (counted == 0 || answer))
            QCOMPARE(run.box.shown.last().kind, MessageBox::Kind::Notice);
    }

    // The purge is one DELETE in its transaction; the journal table is told
    // afterwards and reads its rows again, with nothing written.
    void aPurgeIsOneDeleteThenTheJournalReadsAgain()
    {
        RunningProgram run([&](TempDataDir& dir) {
            for (const auto& [code, date] : journal("with undated"))
                dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Codice","Descrizione","Quantita")
                            VALUES ('C', ?, ?, 'Barolo', 6))",
                         {date, code});
        });
        run.box.answers = {true};
        QStringList statements;
        // Starts at a value no journal can have, so a script that did not run cannot pass for a
        // result.
        int shownAfter = -1;
        run.modal.scripts << [&](QDialog& dialog) {
            auto& form = static_cast<TManutenzioneForm&>(dialog);
            // Sets the day as a number, not as typed text, so this test needs no Italian locale.
            form.purgeDateEdit->setDays(db::toDays(QDate(2026, 3, 10)));
            // Created after the date is set and copied from before the lambda ends, so it covers
            // the click alone.
            StatementTrace trace(run.main().context().database());
            QTest::mouseClick(form.btnPulizia, Qt::LeftButton);
            statements = trace.readsAndWrites();
            shownAfter = run.main().context().journal().recordCount();
        };
        run.main().findChild<QAction*>("Manutenzione1")->trigger();
        const QString all = statements.join('\n');
        // indexOf() matches the whole string, so the ".*" is needed to find a BEGIN with words
        // after it.
        const qsizetype begin = statements.indexOf(QRegularExpression("BEGIN.*"));
        // Makes sure that the two positions read below exist; at() must not be called beyond the
        // end.
        QVERIFY2(begin >= 0 && begin + 2 < statements.size(), qPrintable(all));
        // DELETE and COMMIT are looked up right after BEGIN, so any statement traced between them
        // fails the test.
        QVERIFY2(statements.at(begin + 1).startsWith(R"(DELETE FROM "Giornale")"), qPrintable(all));
        QCOMPARE(statements.at(begin + 2), QStringLiteral("COMMIT"));
        // Counts writes over the whole trace, so a write while the journal reads its rows again
        // would be caught as well.
        QCOMPARE(statements.filter(QRegularExpression("^(INSERT|UPDATE|DELETE)")).size(), 1);
        // Seven rows less the six deleted. The count was taken with the maintenance window still
        // open, so the journal is refreshed by the purge and not by closing the window.
        QCOMPARE(shownAfter, 1); // tomorrow's row alone
    }
};

ENOCELL_TEST(PurgeTest)
#include "PurgeTest.moc"
