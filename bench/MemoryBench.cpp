// Peak memory (VmHWM) of the program with a large cellar open, in a child
// process of its own: started, the card window's list shown and scrolled to
// its end, a search in it, a search in the movement window. The baseline child
// starts the same Qt application, opens the file straight on SQLite and reads
// every card and journal row and the lookup values.
#include "BareSqlite.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "cards/EnocellForm.h"
#include "data/CardColumns.h"
#include "db/Collation.h"
#include "movements/InOutForm.h"
#include "shell/MainForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <cstdio>

namespace bench {
namespace {

// Picks the number out of a line such as "VmHWM: 250000 kB" in Linux's /proc/self/status: what
// follows the six-character label is trimmed, and its first word, 250000, is the result. The
// kernel keeps this as a high-water mark of resident memory, so one reading at the end covers
// everything the process did before. Gives -1 when the file cannot be opened or has no such line.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int programChild(const QString& dataDir)
{
    ProgramSeams seams(dataDir);
    if (!seams.startAndActivate())
        return 1;
    TMainForm& main = *seams.program->MainForm;
    TfrmEnocell& cards = *seams.program->frmEnocell;
    // Queued before the click below, so that it is in place when the window opens. Events are
    // processed after each step because Qt defers layout and painting; without that their memory
    // could be missing from the peak.
    seams.modal.scripts << [&](QDialog&) {
        cards.actElencoExecute();
        QCoreApplication::processEvents();
        auto* grid = cards.findChild<QTableView*>(QStringLiteral("schedeGrid"));
        grid->scrollToBottom();
        QCoreApplication::processEvents();
        cards.ricerca->setText(QStringLiteral("rosso"));
        cards.SpeedButton2Click();
        QCoreApplication::processEvents();
        cards.SpeedButton3Click();
        QCoreApplication::processEvents();
    };
    main.ArchivioClick();
    seams.modal.scripts << [&](QDialog& shown) {
        // The cast is unchecked and holds only as long as this script is the one run for the
        // window of MovimentiClick.
        QLineEdit* box = static_cast<TfrmInOut&>(shown).ckdescrizione;
        QTest::keyClicks(box, QStringLiteral("barolo"));
        QCoreApplication::processEvents();
        box->clear();
        QCoreApplication::processEvents();
    };
    main.MovimentiClick();
    std::printf("VmHWM-kB %lld\n", peakKiB());
    // A message left over from the run makes the exit code 1, so the parent records a problem
    // instead of a figure.
    return seams.takeMessages().isEmpty() ? 0 : 1;
}

int bareChild(const QString& dataDir)
{
    BareSqlite bare(dataDir + QStringLiteral("/enocell.mdb"));
    bare.readToEnd(QStringLiteral("SELECT * FROM \"Schede\" ORDER BY \"Descrizione\" COLLATE %1, \"ID\"")
                       .arg(QLatin1String(db::kCollation)));
    bare.readToEnd(QStringLiteral("SELECT * FROM \"Giornale\""));
    for (const char* field : data::kLookupFields)
        bare.readToEnd(QStringLiteral("SELECT DISTINCT \"%1\" COLLATE %2 FROM \"Schede\" ORDER BY 1")
                           .arg(QLatin1String(field), QLatin1String(db::kCollation)));
    std::printf("VmHWM-kB %lld\n", peakKiB());
    return 0;
}

// Each side needs a process of its own because a peak never falls: measured in one process, the
// second figure would contain the first.
double childPeakMB(const QString& executable, const QString& mode, const QString& dataDir, Results& results)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(executable, {QStringLiteral("--peak-memory"), mode, dataDir});
    // Allows five minutes. A child that does not start, overruns or exits with a code other than 0
    // yields a recorded problem and NAN. Its error output goes to the parent's own, while standard
    // output is kept for the figure.
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        results.addProblem(
            QStringLiteral("the %1 child of the memory benchmark failed (%2)").arg(mode, child.errorString()));
        return NAN;
    }
    const QByteArray out = child.readAllStandardOutput();
    // Looks for the marker instead of reading from the start, so output printed before it does no
    // harm. The marker is nine characters long; after it, 250000 becomes 250000 × 1024 / 1e6 = 256
    // MB.
    const qsizetype at = out.indexOf("VmHWM-kB ");
    return at < 0 ? NAN
                  : out.mid(at + 9).trimmed().split('\n').value(0).toDouble() * 1024.0 / 1e6; // kB of 1024 bytes to MB
}

}

// The two mode words must match those that benchPeakMemory passes. An unknown one returns 2, for
// the caller to use as a failing exit code.
int peakMemoryChild(const QString& mode, const QString& dataDir)
{
    if (mode == QLatin1String("program"))
        return programChild(dataDir);
    if (mode == QLatin1String("bare"))
        return bareChild(dataDir);
    std::fprintf(stderr, "unknown memory child: %s\n", qPrintable(mode));
    return 2;
}

void benchPeakMemory(const Cellar& cellar, const QString& workDir, const QString& executable, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("memory"));
    const double program = childPeakMB(executable, QStringLiteral("program"), dir, results);
    const double bare = childPeakMB(executable, QStringLiteral("bare"), dir, results);
    std::printf("  peak memory: program %.1f MB, bare %.1f MB\n", program, bare);
    results.add({QStringLiteral("8"),
                 QStringLiteral("Peak memory (VmHWM) of the program: started, card list shown and scrolled to its end, "
                                "searches in both windows"),
                 cellar.size(), QStringLiteral("MB"), program, bare,
                 QStringLiteral("a process with the same Qt application that opens the file on SQLite and reads every "
                                "card (in the list's order), every journal row and the lookup values"),
                 Result::Target::Below, 300, QStringLiteral("one child process each")});
}

}
