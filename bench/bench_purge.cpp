// Times the journal purge of the maintenance window over a large journal: the
// one statement in its transaction as the data layer runs it, the same DELETE
// run bare on the engine, and the whole button click (question answered Yes,
// purge, the journal re-read, the notice). Each run starts from the same
// journal, made with a fixed seed by the cellar generator; the bare DELETE runs with the engine's
// default page cache. Prints the figures; the target is a few
// seconds for 1,000,000 rows.
//
//   bench_purge [rows]     (default 1000000)
#include "CellarGenerator.h"
#include "Measure.h"

#include "core/Clock.h"
#include "data/DataDirectorySetup.h"
#include "data/JournalPurge.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "maintenance/ManutenzioneForm.h"
#include "os/MessageBox.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "widgets/DateEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

using bench::timed;

// Accepts SQLITE_DONE and SQLITE_ROW beside SQLITE_OK, so one function serves both sqlite3_exec,
// which reports OK, and sqlite3_step, whose normal end is DONE. Any other code prints the engine's
// message for this handle and ends the run, so no figure is printed for a purge that failed.
void check(int rc, sqlite3* handle, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(handle));
        std::exit(1);
    }
}

// Opens a connection of its own for each call, so it sees only what the purge before it has
// committed. The condition is pasted into the SQL as it stands, which suits the literals passed
// here; the default "1" is true for each row and so counts the whole journal.
int countRows(const QString& path, const char* where = "1")
{
    sqlite3* handle = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &handle);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray(R"(SELECT count(*) FROM "Giornale" WHERE )") + where;
    sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return n;
}

void restore(const QString& seedCopy, const QString& database)
{
    // QFile::copy does not overwrite, so the old database has to go first. Its -journal and -wal
    // files go with it, because SQLite would otherwise take them as belonging to the fresh copy
    // and could replay old pages into it.
    QFile::remove(database);
    QFile::remove(database + "-journal");
    QFile::remove(database + "-wal");
    if (!QFile::copy(seedCopy, database)) {
        std::fprintf(stderr, "cannot copy the journal\n");
        std::exit(1);
    }
}

// Opening and closing the connection stay outside the timing; the transaction, its commit
// included, is inside.
double bareDelete(const QString& path, const QDate& day)
{
    sqlite3* handle = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &handle);
    // The cut day itself is purged, whatever the time in its rows, by comparing with the start of
    // the next day: for 2016-12-31 the bound text is "2017-01-01", and a text such as "2016-12-31
    // 18:00" sorts before it.
    const QByteArray dayAfter = day.addDays(1).toString(Qt::ISODate).toLatin1();
    const double ms = timed([&] {
        sqlite3_stmt* st = nullptr;
        // IMMEDIATE takes the write lock here rather than at the DELETE, so a lock held elsewhere
        // shows as a failure of "begin".
        check(sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), handle, "begin");
        // NULL < ? is never true in SQL, so the rows without a date need the IS NULL test to be
        // deleted.
        sqlite3_prepare_v2(handle, R"(DELETE FROM "Giornale" WHERE "Data" IS NULL OR "Data" < ?)", -1, &st, nullptr);
        // SQLITE_STATIC makes no copy of the text: dayAfter must outlive the statement, which is
        // finalized inside the lambda.
        sqlite3_bind_text(st, 1, dayAfter.constData(), int(dayAfter.size()), SQLITE_STATIC);
        check(sqlite3_step(st), handle, "delete");
        sqlite3_finalize(st);
        check(sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr), handle, "commit");
    });
    sqlite3_close(handle);
    return ms;
}

// Takes the cut day itself, not the day after as the bare DELETE binds it; main compares the rows
// left to prove that both mean the same cut.
double dataLayerPurge(const QString& path, const QDate& day)
{
    db::Database database;
    database.setFileName(path);
    database.open();
    const double ms = timed([&] { purgeJournal(database, db::toDays(day)); });
    database.close();
    return ms;
}

// The button as the user presses it, in a started program.
double windowPurge(const QString& dir, const QDate& day, int* rowsShown)
{
    const QString previous = QDir::currentPath();
    // The program is passed no path: it is started with the folder holding enocell.mdb as the
    // current one, and the previous folder is put back at the end.
    QDir::setCurrent(dir);
    // The program's today is the journal's last day, so the run does not depend on the date of the
    // machine.
    FixedClock clock(QDateTime(lastJournalDay(), QTime(9, 0)));
    ScriptedMessageBox box;
    Clock::install(&clock);
    MessageBox::install(&box);
    double ms = 0;
    {
        // The program lives in this inner block so that it is destroyed while the clock and the
        // message box are still installed.
        Program program;
        program.start();
        TManutenzioneForm& form = *program.ManutenzioneForm;
        form.purgeDateEdit->setDays(db::toDays(day));
        // Queued before the click, which asks its question inside the timed call; without a user
        // there is nobody else to answer.
        box.answers = {true};
        ms = timed([&] { form.btnPuliziaClick(); });
        *rowsShown = program.MainForm->context().journal().recordCount();
    }
    // Both installed objects are locals of this function, so they are withdrawn before they go out
    // of scope.
    MessageBox::install(nullptr);
    Clock::install(nullptr);
    QDir::setCurrent(previous);
    return ms;
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    const QString database = dir.filePath("enocell.mdb");
    const QString seedCopy = dir.filePath("journal-seed.mdb");
    const double fillMs = timed([&] { generateJournal(database, rows, 20110311u); });
    // Taken once, before any purge: each of the nine timed purges deletes from the database, and
    // restore brings this copy back before it.
    QFile::copy(database, seedCopy);
    std::printf("journal of %d rows (%d without a date) made in %.0f ms\n", rows,
                countRows(database, R"("Data" IS NULL)"), fillMs);

    struct Cut {
        const char* what;
        QDate day;
    };
    const Cut cuts[] = {
        {"the oldest tenth", QDate(2016, 12, 31)},
        {"half", QDate(2021, 2, 3)},
        {"everything (today)", lastJournalDay()},
    };
    std::printf("  %-20s %9s %12s %12s %12s\n", "purge up to", "deleted", "bare DELETE", "data layer", "window");
    for (const Cut& cut : cuts) {
        restore(seedCopy, database);
        const double bare = bareDelete(database, cut.day);
        // The bare DELETE's result is the reference for this cut: the data layer and the window
        // must leave exactly as many rows.
        const int left = countRows(database);

        restore(seedCopy, database);
        const double layer = dataLayerPurge(database, cut.day);
        if (countRows(database) != left) {
            std::fprintf(stderr, "the data layer left %d rows, the bare DELETE %d\n", countRows(database), left);
            return 1;
        }

        restore(seedCopy, database);
        int shown = -1;
        const double window = windowPurge(dir.path(), cut.day, &shown);
        // Two things are checked: the rows left in the file and the count the window's journal
        // table gives, which would differ if the table had not been read again after the purge.
        if (countRows(database) != left || shown != left) {
            std::fprintf(stderr, "the window left %d rows and shows %d, the bare DELETE %d\n", countRows(database),
                         shown, left);
            return 1;
        }
        // With 1,000,000 rows and 900,000 left, the deleted column shows 100,000.
        std::printf("  %-20s %9d %9.0f ms %9.0f ms %9.0f ms\n", cut.what, rows - left, bare, layer, window);
    }
    return 0;
}
