// Start-up in this process: the program's whole start (housekeeping,
// connection, tables opened, the seven lookup lists built) against the same
// steps bare.
#include "BareSqlite.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "data/CardColumns.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/Table.h"

#include <QFile>

namespace bench {
namespace {

// Where the start spends its time: its steps one by one, as the housekeeping
// and the main window's creation run them, on the same file.
void printStartSteps(const Cellar& cellar, const QString& dir, Results& results)
{
    const QString database = dir + QStringLiteral("/enocell.mdb");
    Figures check, copy, compact, quickCheck, vacuum;
    // All three passes count; there is no warm-up pass here, as the timed starts have already run
    // on this file.
    for (int i = 0; i < 3; ++i) {
        check.add(measured([&] { db::Database::checkIntegrity(database); }));
        copy.add(measured([&] {
            // QFile::copy does not overwrite, so without the removal the second pass would copy
            // nothing and look very fast.
            QFile::remove(dir + QStringLiteral("/steps_backup.mdb"));
            QFile::copy(database, dir + QStringLiteral("/steps_backup.mdb"));
        }));
        // Runs before the bare connection of this pass is opened, and that one ends with the pass,
        // so the file is not held open by it during a compaction.
        compact.add(measured([&] { db::Database::compact(database); }));
        BareSqlite bare(database);
        // Read to the end so that the whole check is done, and timed on its own to show how much
        // of the compaction is its check of the copy.
        quickCheck.add(measured([&] { bare.readToEnd(QStringLiteral("PRAGMA quick_check")); }));
        vacuum.add(measured([&] {
            // VACUUM INTO fails when its target already holds data, so the copy of the pass before
            // has to go first.
            QFile::remove(dir + QStringLiteral("/steps_copy.mdb"));
            bare.exec(QStringLiteral("VACUUM INTO ?"), {dir + QStringLiteral("/steps_copy.mdb")});
        }));
    }
    Figures tables, lookups;
    for (int i = 0; i < 3; ++i) {
        // A new connection for each pass, so that the pages cached by the one before do not speed
        // up the reading.
        db::Database connection;
        connection.setFileName(database);
        // Opened outside the timing: this step is the opening of the two tables alone.
        connection.open();
        db::Table cards(connection, QStringLiteral("Schede")), journal(connection, QStringLiteral("Giornale"));
        // Set before the tables are opened, so that the timed open() already reads the cards in
        // this order and no second sort is needed.
        cards.setSortedBy({QStringLiteral("[Descrizione] ASC")});
        tables.add(measured([&] {
            cards.open();
            journal.open();
        }));
    }
    check.print("  step: integrity check");
    copy.print("  step: backup copy");
    compact.print("  step: compaction (VACUUM INTO, check of the copy)");
    quickCheck.print("  for comparison: quick_check");
    vacuum.print("  for comparison: bare VACUUM INTO");
    tables.print("  step: cards and journal opened");
    // The bare VACUUM INTO and the quick check are parts of the compaction, not further steps, so
    // they must not be added to its time. The values follow the placeholders and not the order in
    // which the figures are declared: %5 is the vacuum and %6 the quick check.
    results.addNote(QStringLiteral("Start-up on %1, its steps alone (medians of 3): integrity check %2 ms, backup copy "
                                   "%3 ms, compaction %4 ms (of which a bare `VACUUM INTO` takes %5 ms and a quick "
                                   "check of the copy about %6 ms), cards and journal opened %7 ms; the rest is the "
                                   "windows' creation and the lookup lists.")
                        .arg(cellar.size())
                        .arg(check.median(), 0, 'f', 0)
                        .arg(copy.median(), 0, 'f', 0)
                        .arg(compact.median(), 0, 'f', 0)
                        .arg(vacuum.median(), 0, 'f', 0)
                        .arg(quickCheck.median(), 0, 'f', 0)
                        .arg(tables.median(), 0, 'f', 0));
}

}

void benchStartup(const Cellar& cellar, const QString& workDir, int runs, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("startup"));
    ProgramSeams seams(dir);
    // Stays true only if every start succeeds. In the lambda below the start is called before the
    // flag is looked at, so one failure does not skip the later starts and leave them timed as
    // nothing.
    bool started = true;
    // The end of the program is not part of its start.
    const auto [program, bare] = inTurn(
        runs, [&] { started = seams.startAndActivate() && started; }, [&] { bareStartSteps(dir); },
        [&] { seams.stop(); });
    program.print("program start");
    // Comes after the timed runs on purpose: it compacts the same database whether that is due or
    // not, and the bare steps decide by the free pages whether to vacuum.
    printStartSteps(cellar, dir, results);
    bare.print("bare steps");
    const QString messages = seams.takeMessages();
    // A failed start or any message makes this a problem, even if the starts themselves succeeded.
    // The row is added in either case, so the report shows both.
    if (!started || !messages.isEmpty())
        results.addProblem(QStringLiteral("start-up on %1: %2").arg(cellar.size(), messages));
    // The target is a ratio to the bare steps, not a time: with bare steps of 100 ms the program
    // may take up to 130 ms.
    results.add({QStringLiteral("1"),
                 QStringLiteral("Start-up in the benchmark's process (no splash wait): check, backup, compaction, "
                                "connection, tables, lookup lists"),
                 cellar.size(), QStringLiteral("ms"), program.median(), bare.median(),
                 QStringLiteral("the integrity check with the program's page cache, a file copy of the database, "
                                "`VACUUM INTO` only when the program would compact (free pages), the ordered IDs of "
                                "the cards (`ORDER BY Descrizione COLLATE ENOCELL, ID`) and of the journal, and the "
                                "seven lookup columns read in one pass with their distinct values kept"),
                 Result::Target::RatioAtMost, 1.3, QStringLiteral("median of %1").arg(runs)});
}

}
