/*
 * Keeps one finished database file per cellar size and hands out copies of it, so that a benchmark
 * may change its data without touching the others'. generateCellar() makes the file or takes the
 * one a former run left, and describeCards() then puts its figures in the results. freshDataDir()
 * builds a new data directory around a copy, while restoreDatabase() puts only the database back
 * to its first state. A copy that fails ends the process.
 */
#include "BareSqlite.h"
#include "CellarGenerator.h"
#include "Measure.h"
#include "Scenarios.h"

#include "data/DataDirectorySetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace bench {
namespace {

void copyOver(const QString& from, const QString& to)
{
    // QFile::copy() does not overwrite, so the target has to go first. Its side files go too:
    // SQLite could take a leftover -journal or -wal for changes belonging to the new file.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(suffix));
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        std::exit(2);
    }
}

}

// What the generated cards look like, beside the figures of a real cellar.
void describeCards(const Cellar& cellar, Results& results)
{
    BareSqlite bare(cellar.database);
    // At least 1, so that the percentages of an empty table do not divide by zero.
    const double cards = double(std::max<qint64>(1, bare.scalar(QStringLiteral("SELECT count(*) FROM Schede"))));
    const qint64 descriptions = bare.scalar(QStringLiteral("SELECT count(DISTINCT Descrizione) FROM Schede"));
    const qint64 producers = bare.scalar(QStringLiteral("SELECT count(DISTINCT Produttore) FROM Schede"));
    const qint64 suppliers = bare.scalar(QStringLiteral("SELECT count(DISTINCT Fornitore) FROM Schede"));
    // avg() skips NULL but counts an empty text as 0 characters, which lowers the average.
    const qint64 tasting = bare.scalar(QStringLiteral("SELECT CAST(avg(length(Degustazione)) AS INTEGER) FROM Schede"));
    const qint64 notes = bare.scalar(QStringLiteral("SELECT count(*) FROM Schede WHERE coalesce(Note, '') <> ''"));
    qint64 nonAscii = 0, beyondLatin = 0;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare.handle(), "SELECT Descrizione FROM Schede", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            bool ascii = true, latin = true;
            for (QChar c : text) {
                // Both flags stay false once a character has cleared them. "ü" (U+00FC) clears
                // only `ascii`, so its description counts as beyond ASCII but not as beyond
                // U+024F.
                ascii = ascii && c.unicode() < 0x80;
                latin = latin && c.unicode() < 0x250;
            }
            nonAscii += !ascii;
            beyondLatin += !latin;
        }
        sqlite3_finalize(st);
    }
    // Compares each movement with the one whose ID is one higher, by the first ten characters
    // only, so a time of day does not matter. A missing date makes the comparison NULL and is not
    // counted as out of order.
    const bool ordered = bare.scalar(
                             QStringLiteral("SELECT count(*) FROM Giornale a JOIN Giornale b ON b.ID = a.ID + 1 "
                                            "WHERE substr(b.Data, 1, 10) < substr(a.Data, 1, 10)"))
                         == 0;
    // Each arg() call fills the lowest numbers still open, so the calls have to stay in the order
    // of the placeholders.
    results.addNote(QStringLiteral("Cards of %1: %2 distinct descriptions (%3 %), %4 producers, %5 suppliers, tasting "
                                   "notes of %6 characters on average, `Note` filled on %7 % of the cards, %8 % of "
                                   "the descriptions beyond ASCII (%9 % beyond U+024F); journal dates %10.")
                        .arg(cellar.size(), thousands(descriptions))
                        .arg(100.0 * double(descriptions) / cards, 0, 'f', 0)
                        .arg(thousands(producers), thousands(suppliers))
                        .arg(tasting)
                        .arg(100.0 * double(notes) / cards, 0, 'f', 0)
                        .arg(100.0 * double(nonAscii) / cards, 0, 'f', 0)
                        .arg(100.0 * double(beyondLatin) / cards, 0, 'f', 0)
                        .arg(ordered ? QStringLiteral("in order") : QStringLiteral("in random order")));
}

Cellar generateCellar(const QString& workDir, int cards, int journalRows, bool realistic, Results& results)
{
    // The name carries both sizes and the kind, for example cellar-10000-50000-1.mdb for a
    // realistic one. Seeds and generator code are not in it: after a change to either, old files
    // must be deleted or they are taken again.
    Cellar cellar{cards, journalRows, realistic,
                  QStringLiteral("%1/cellar-%2-%3-%4.mdb").arg(workDir).arg(cards).arg(journalRows).arg(realistic)};
    if (QFileInfo::exists(cellar.database)) {
        std::printf("Taken %s from %s\n", qPrintable(cellar.size()), qPrintable(cellar.database));
        describeCards(cellar, results);
        return cellar;
    }
    // Generated in a scratch directory and copied at the end, so that a generation cut short
    // leaves no half-filled file under the final name for the next run to take.
    const QString dir = QStringLiteral("%1/generating").arg(workDir);
    QDir(dir).removeRecursively();
    DataDirectorySetup().make(dir, false);
    const QString database = dir + QStringLiteral("/enocell.mdb");
    // Covers the generators alone, not the directory's setup or the copy. Cards come before the
    // journal, whose movements name them.
    const double ms = timed([&] {
        if (realistic) {
            generateRealisticCards(database, cards, 20261221u);
            generateChronologicalJournal(database, journalRows, 20110311u);
        } else {
            generateCards(database, cards, 20260314u);
            generateJournal(database, journalRows, 20110311u);
        }
    });
    copyOver(database, cellar.database);
    QDir(dir).removeRecursively();
    std::printf("Generated %s in %.0f ms\n", qPrintable(cellar.size()), ms);
    std::fflush(stdout);
    describeCards(cellar, results);
    return cellar;
}

// Erases an earlier directory of the same name, so benchmarks that need their data at the same
// time need different names.
QString freshDataDir(const Cellar& cellar, const QString& workDir, const QString& name)
{
    const QString dir = workDir + QLatin1Char('/') + name;
    QDir(dir).removeRecursively();
    DataDirectorySetup().make(dir, false);
    restoreDatabase(cellar, dir);
    return dir;
}

// Connections to that database have to be closed first, as the file and its side files are removed
// and replaced.
void restoreDatabase(const Cellar& cellar, const QString& dataDir)
{
    copyOver(cellar.database, dataDir + QStringLiteral("/enocell.mdb"));
}

}
