// Start-up: the program's whole start (housekeeping, connection, tables
// opened, the seven lookup lists built) against a bare file copy, VACUUM INTO
// and the seven SELECT DISTINCT of the lookup columns.
#include "BareSqlite.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "data/CardColumns.h"
#include "db/Collation.h"

#include <QFile>

namespace bench {
namespace {

void bareStart(const QString& dir)
{
    const QString database = dir + QStringLiteral("/enocell.mdb");
    const QString backup = dir + QStringLiteral("/bare_backup.mdb");
    const QString compacted = dir + QStringLiteral("/bare_compacted.mdb");
    QFile::remove(backup);
    QFile::copy(database, backup);
    QFile::remove(compacted);
    BareSqlite bare(database);
    bare.exec(QStringLiteral("VACUUM INTO ?"), {compacted});
    for (const char* field : data::kLookupFields)
        bare.readToEnd(QStringLiteral("SELECT DISTINCT \"%1\" COLLATE %2 FROM \"Schede\" ORDER BY 1")
                           .arg(QLatin1String(field), QLatin1String(db::kCollation)));
}

}

void benchStartup(const Cellar& cellar, const QString& workDir, int runs, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("startup"));
    ProgramSeams seams(dir);
    bool started = true;
    Figures program, bare;
    for (int i = 0; i <= runs; ++i) { // the first run of each warms the caches
        const Cost p = measured([&] { started = seams.startAndActivate() && started; });
        seams.stop(); // the end of the program is not part of its start
        const Cost b = measured([&] { bareStart(dir); });
        if (i > 0) {
            program.add(p);
            bare.add(b);
        }
    }
    program.print("program start");
    bare.print("bare copy, VACUUM INTO, 7 x SELECT DISTINCT");
    const QString messages = seams.takeMessages();
    if (!started || !messages.isEmpty())
        results.addProblem(QStringLiteral("start-up on %1: %2").arg(cellar.size(), messages));
    results.add({QStringLiteral("1"), QStringLiteral("Start-up: backup, check, compaction, connection, tables, lookup lists"),
                 cellar.size(), QStringLiteral("ms"), program.median(), bare.median(),
                 QStringLiteral("a file copy of the database, `VACUUM INTO` a new file, and the seven "
                                "`SELECT DISTINCT` of the lookup columns in the program's text order"),
                 Result::Target::RatioAtMost, 1.3, QStringLiteral("median of %1").arg(runs)});
}

}
