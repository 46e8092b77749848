// Start-up as the user waits for it: the program itself started as a process
// in the data directory, until its main window is up and the program is idle
// for the first time (ENOCELL_QUIT_WHEN_IDLE makes it quit then), against a
// process of this executable that does the same steps bare and shows an empty
// window: the integrity check with the program's page cache, the backup copy,
// the compaction when the program would compact, the order of the cards and
// of the journal read, and the seven lookup columns read in one pass. (The
// program reads its cards at its first idle a slice at a time, so it quits
// after the first slice of about 25 ms; the baseline leaves the read out.)
#include "BareSqlite.h"
#include "Measure.h"
#include "Scenarios.h"

#include "data/CardColumns.h"
#include "db/Collation.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <unordered_set>

namespace bench {
namespace {

void runProcess(const QString& program, const QStringList& args, const QString& dir, bool* ok)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ENOCELL_QUIT_WHEN_IDLE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    const bool finished = process.waitForFinished(120000);
    *ok = *ok && finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}

void bareStartSteps(const QString& dir)
{
    const QString database = dir + QStringLiteral("/enocell.mdb");
    {
        BareSqlite check(database);
        check.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        check.readToEnd(QStringLiteral("PRAGMA integrity_check"));
    }
    const QString backup = dir + QStringLiteral("/bare_backup.mdb");
    QFile::remove(backup);
    QFile::copy(database, backup);
    BareSqlite bare(database);
    if (bare.scalar(QStringLiteral("PRAGMA freelist_count")) > 0) {
        const QString compacted = dir + QStringLiteral("/bare_compacted.mdb");
        QFile::remove(compacted);
        bare.exec(QStringLiteral("VACUUM INTO ?"), {compacted});
    }
    bare.readToEnd(
        QStringLiteral("SELECT ID FROM Schede ORDER BY Descrizione COLLATE %1, ID").arg(QLatin1String(db::kCollation)));
    bare.readToEnd(QStringLiteral("SELECT ID FROM Giornale ORDER BY ID"));
    {
        QStringList columns;
        for (const char* c : data::kLookupFields)
            columns << QLatin1String(c);
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT %1 FROM Schede").arg(columns.join(QLatin1Char(','))).toUtf8();
        sqlite3_prepare_v2(bare.handle(), sql.constData(), -1, &st, nullptr);
        std::vector<std::unordered_set<std::string>> seen(data::kLookupFields.size());
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < int(seen.size()); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                seen[size_t(c)].emplace(text ? text : "", size_t(sqlite3_column_bytes(st, c)));
            }
        sqlite3_finalize(st);
    }
}

int bareStartChild(const QString& dir)
{
    bareStartSteps(dir);
    QMainWindow window;
    window.resize(708, 359);
    window.show();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}

void benchWholeStart(const Cellar& cellar, const QString& workDir, const QString& enocell, const QString& executable,
                     int runs, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("wholestart"));
    bool ok = true;
    const auto [program, bare] = inTurn(
        runs, [&] { runProcess(enocell, {}, dir, &ok); },
        [&] {
            runProcess(executable, {QStringLiteral("--bare-start"), dir}, dir, &ok);
        });
    program.print("the program, started until idle");
    bare.print("bare steps in a process of their own");
    if (!ok)
        results.addProblem(QStringLiteral("whole start-up on %1: a process failed").arg(cellar.size()));
    results.add({QStringLiteral("1"),
                 QStringLiteral("Start-up to the first idle main window, the program as a process (its splash is "
                                "shown at least 2 s by design)"),
                 cellar.size(), QStringLiteral("ms"), program.median(), bare.median(),
                 QStringLiteral("a process that runs the integrity check with the program's page cache, the backup "
                                "copy, the compaction when the program would compact, the ordered IDs of the cards "
                                "and the journal, the seven lookup columns in one pass, and shows an empty window "
                                "until idle"),
                 Result::Target::RatioAtMost, 1.3, QStringLiteral("median of %1").arg(runs)});
}

}
