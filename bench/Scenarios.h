#pragma once
#include "Results.h"

#include <QString>

struct StartIdle;

// The operations the benchmark times, each on a generated cellar and each
// beside its bare SQLite baseline. Every scenario works in a data directory
// of its own made from the cellar's generated database, and adds its rows to
// the results.
namespace bench {

struct Cellar {
    int cards = 0;
    int journalRows = 0;
    bool realistic = true; // else the first generator's repetitive cards
    QString database;      // the generated file, copied into each data directory
    QString size() const
    {
        return cellarSize(cards, journalRows) + (realistic ? QString() : QStringLiteral(" (old generator)"));
    }
};

// Generates the cellar's database under `workDir` with fixed seeds (or takes
// the one generated there before), and notes what its cards look like.
Cellar generateCellar(const QString& workDir, int cards, int journalRows, bool realistic, Results& results);
// A data directory made from the shipped one, holding a copy of the cellar's
// database; an existing one of that name is replaced.
QString freshDataDir(const Cellar& cellar, const QString& workDir, const QString& name);
// Puts the cellar's database back into a data directory.
void restoreDatabase(const Cellar& cellar, const QString& dataDir);

// The program started as a process until idle, against a process doing the
// same steps bare; `enocell` is the program, `executable` this benchmark.
void benchWholeStart(const Cellar& cellar, const QString& workDir, const QString& enocell, const QString& executable,
                     int runs, Results& results);
// The child process of benchWholeStart's baseline.
int bareStartChild(const QString& dir);
// The start's steps bare: the integrity check with the program's page cache,
// the backup copy, the compaction when the program would compact, the ordered
// IDs of the cards and the journal, the seven lookup columns in one pass.
void bareStartSteps(const QString& dir);
void benchStartup(const Cellar& cellar, const QString& workDir, int runs, Results& results);
// The target of a first-time cost (the first search, the first opening of
// the movement window, after the start's idle): 100 ms at 100,000 cards,
// 300 ms at 300,000.
double firstTimeLimit(const Cellar& cellar);
// The row of the start's first idle, beside the plain read of every card.
void noteStartIdle(const StartIdle& idle, const Cellar& cellar, const QString& database, Results& results);
void benchSearchAndSort(const Cellar& cellar, const QString& workDir, bool search, bool sort, Results& results);
void benchMovementKeystrokes(const Cellar& cellar, const QString& workDir, Results& results);
void benchMovement(const Cellar& cellar, const QString& workDir, Results& results);
void benchPurge(const Cellar& cellar, const QString& workDir, int runs, Results& results);
void benchListPage(const Cellar& cellar, const QString& workDir, Results& results);
void benchInventory(const Cellar& cellar, const QString& workDir, Results& results);
// Runs this executable twice more, as the program and as the baseline, and
// reads each one's peak memory.
void benchPeakMemory(const Cellar& cellar, const QString& workDir, const QString& executable, Results& results);

// The child processes of benchPeakMemory: "program" or "bare" on a data
// directory; print their peak memory and return the exit status.
int peakMemoryChild(const QString& mode, const QString& dataDir);

}
