// The journal purge of every row up to a date: the data layer's purge (one
// DELETE in its transaction), and the maintenance window's button (the purge,
// the journal re-read, the notice), against the bare DELETE. Each run starts
// from the generated journal.
#include "BareSqlite.h"
#include "CellarGenerator.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "data/JournalPurge.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "maintenance/ManutenzioneForm.h"
#include "shell/MainForm.h"
#include "widgets/DateEdit.h"

#include <cstdio>

namespace bench {
namespace {

// Half of the journal's ten years: about half of its rows go.
QDate cutDay() { return firstJournalDay().addDays(firstJournalDay().daysTo(lastJournalDay()) / 2); }

// Counts through a short-lived connection of its own, so it sees what was committed to the file,
// whatever the side just measured holds in memory.
qint64 journalRows(const QString& database)
{
    return BareSqlite(database).scalar(QStringLiteral("SELECT count(*) FROM \"Giornale\""));
}

}

// Every round runs the three purges one after the other, each on a freshly restored file, since a
// purge leaves nothing for the next one to delete. There are runs + 1 rounds, and the first is not
// counted.
void benchPurge(const Cellar& cellar, const QString& workDir, int runs, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("purge"));
    const QString database = dir + QStringLiteral("/enocell.mdb");
    const QDate day = cutDay();
    // Comparing with "less than the day after" takes in the whole cut day, even where a time of
    // day follows the date in the text.
    const QString dayAfter = day.addDays(1).toString(Qt::ISODate);
    Figures layer, window, bare;
    qint64 leftBare = -1, leftLayer = -1, leftWindow = -1;
    for (int i = 0; i <= runs; ++i) {
        restoreDatabase(cellar, dir);
        // The connection opens before the measured part and closes when the lambda returns, so
        // neither is timed and the file is free again for the count and the next restore.
        const Cost b = [&] {
            BareSqlite connection(database);
            return measured([&] {
                connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
                // NULL < ? is not true in SQL, so rows without a date need the IS NULL test to go
                // as well.
                connection.exec(QStringLiteral("DELETE FROM \"Giornale\" WHERE \"Data\" IS NULL OR \"Data\" < ?"),
                                {dayAfter});
                connection.exec(QStringLiteral("COMMIT"));
            });
        }();
        leftBare = journalRows(database);

        restoreDatabase(cellar, dir);
        const Cost l = [&] {
            db::Database connection;
            connection.setFileName(database);
            connection.open();
            return measured([&] { purgeJournal(connection, db::toDays(day)); });
        }();
        leftLayer = journalRows(database);

        restoreDatabase(cellar, dir);
        // Declared outside the block, whose end takes down the program and restores the working
        // directory before the next round replaces the file.
        Cost w;
        {
            ProgramSeams seams(dir);
            seams.start();
            TManutenzioneForm& form = *seams.program->ManutenzioneForm;
            form.purgeDateEdit->setDays(db::toDays(day));
            // Must be set before the click, because the message boxes come up inside the measured
            // call.
            seams.messages.answers = {true};
            w = measured([&] { form.btnPuliziaClick(); });
            // Taken from the program's open journal and not from the file, so it also shows that
            // the re-read took place. It has to come before stop(), which destroys the program.
            leftWindow = seams.program->MainForm->context().journal().recordCount();
            seams.stop();
            // The purge's notice is expected, so the messages are dropped and not reported as a
            // problem.
            seams.takeMessages();
        }
        if (i > 0) {
            bare.add(b);
            layer.add(l);
            window.add(w);
        }
    }
    std::printf("  purge up to %s: %lld of %d rows left\n", qPrintable(day.toString(Qt::ISODate)), leftBare,
                cellar.journalRows);
    // The counts are those of the last round. The times are comparable only if all three ways
    // removed the same rows.
    if (leftLayer != leftBare || leftWindow != leftBare)
        results.addProblem(
            QStringLiteral("purge on %1: the bare DELETE left %2 rows, the data layer %3, the window shows %4")
                .arg(cellar.size())
                .arg(leftBare)
                .arg(leftLayer)
                .arg(leftWindow));
    layer.print("purgeJournal");
    window.print("btnPuliziaClick (purge, journal re-read)");
    bare.print("bare DELETE");
    const QString what = QStringLiteral("`BEGIN IMMEDIATE`, `DELETE FROM Giornale WHERE Data IS NULL OR Data < ?` "
                                        "(the day after the cut), `COMMIT`, with SQLite's default page cache");
    // With 1,000,000 rows and 499,000 left, this reads "501,000 of 1,000,000 rows".
    const QString purged =
        QStringLiteral("%1 of %2 rows").arg(thousands(cellar.journalRows - leftBare), thousands(cellar.journalRows));
    results.add(
        {QStringLiteral("5"),
         QStringLiteral("Journal purge up to %1 (%2): the data layer's purge").arg(day.toString(Qt::ISODate), purged),
         cellar.size(), QStringLiteral("ms"), layer.median(), bare.median(), what, Result::Target::RatioAtMost, 2.0,
         QStringLiteral("median of %1").arg(runs)});
    // Shown without a target: the button also re-reads the journal and gives a notice, which the
    // bare DELETE does not.
    results.add({QStringLiteral("5"),
                 QStringLiteral("Journal purge, the maintenance window's button (purge, journal "
                                "re-read, notice)"),
                 cellar.size(), QStringLiteral("ms"), window.median(), bare.median(), what, Result::Target::None, 0,
                 QStringLiteral("median of %1").arg(runs)});
}

}
