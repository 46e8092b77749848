// Peak memory (VmHWM) of the program with a large cellar open, in a child
// process of its own: started as it starts (the message loop run until the
// work of its first idle is done), the card window's list shown and scrolled
// to its end, a search in it, a search in the movement window. The baseline
// child starts the same Qt application, opens the file straight on SQLite and
// holds the rows the program holds: every card with its search text, the
// journal's IDs in order, the lookup values.
#include "BareSqlite.h"
#include "HeldCards.h"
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
#include <sqlite3.h>
#include <vector>

namespace bench {
namespace {

// The figure is the kernel's high-water mark of resident memory, which does not fall when memory
// is freed. One read at the end of a child therefore covers its whole life, and each scenario
// needs a process of its own. Returns kB, or -1 when the file cannot be opened or has no such
// line.
qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // For a line "VmHWM:  250000 kB", mid(6) drops the label, trimmed() the padding, and the part
    // before the first blank is 250000.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Returns 0 only if the program started and showed no message; childPeakMB turns another exit code
// into a problem and a missing figure.
int programChild(const QString& dataDir)
{
    ProgramSeams seams(dataDir);
    const bool started = seams.startAndRun([&] {
        TMainForm& main = *seams.program->MainForm;
        TfrmEnocell& cards = *seams.program->frmEnocell;
        // The script has to be queued before the click below, since it runs while that click has
        // its window open. It reaches the card window through the program, so the dialog handed in
        // goes unused.
        seams.modal.scripts << [&](QDialog&) {
            cards.actElencoExecute();
            // Layout and painting are queued events; serving them after a step lets the memory
            // they take count toward the peak.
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
        // Queued only after the first click has returned, so that scripts and clicks pair up in
        // order. The cast is unchecked: this script must meet the movement window and no other.
        seams.modal.scripts << [&](QDialog& shown) {
            QLineEdit* box = static_cast<TfrmInOut&>(shown).ckdescrizione;
            QTest::keyClicks(box, QStringLiteral("barolo"));
            QCoreApplication::processEvents();
            box->clear();
            QCoreApplication::processEvents();
        };
        main.MovimentiClick();
    });
    if (!started)
        return 1;
    std::printf("VmHWM-kB %lld\n", peakKiB());
    return seams.takeMessages().isEmpty() ? 0 : 1;
}

// The cards, the journal IDs and the lookup lists all stay alive until the figure is printed, so
// the peak covers their sum and not just the largest of them.
int bareChild(const QString& dataDir, HeldCards::Form form)
{
    BareSqlite bare(dataDir + QStringLiteral("/enocell.mdb"));
    const HeldCards cards(bare.handle(), form);
    std::vector<qint64> journal;
    {
        sqlite3_stmt* st = nullptr;
        // If the statement cannot be prepared, st stays null, no row is returned and the list
        // stays empty; the counts printed at the end show it.
        sqlite3_prepare_v2(bare.handle(), "SELECT ID FROM Giornale ORDER BY ID", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            journal.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    std::vector<QStringList> lookups;
    for (const char* field : data::kLookupFields) {
        QStringList values;
        sqlite3_stmt* st = nullptr;
        // A column name cannot be bound as a parameter, so it goes in as a quoted identifier. The
        // COLLATE on the result column governs both DISTINCT and ORDER BY 1, so values equal under
        // the collation appear once. The collation has to be registered on this connection.
        const QByteArray sql = QStringLiteral("SELECT DISTINCT \"%1\" COLLATE %2 FROM \"Schede\" ORDER BY 1")
                                   .arg(QLatin1String(field), QLatin1String(db::kCollation))
                                   .toUtf8();
        sqlite3_prepare_v2(bare.handle(), sql.constData(), -1, &st, nullptr);
        // A NULL arrives as a null pointer with length 0 and becomes a null string, kept as an
        // entry of its list.
        while (sqlite3_step(st) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                        sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
        lookups.push_back(values);
    }
    std::printf("held %zu cards, %zu journal IDs, %zu lookup lists\n", cards.size(), journal.size(), lookups.size());
    std::printf("VmHWM-kB %lld\n", peakKiB());
    return 0;
}

double childPeakMB(const QString& executable, const QString& mode, const QString& dataDir, Results& results)
{
    QProcess child;
    // Only the child's error output passes through to the console; its standard output is kept
    // back to be parsed below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(executable, {QStringLiteral("--peak-memory"), mode, dataDir});
    if (!child.waitForFinished(300000) || child.exitCode() != 0) {
        results.addProblem(
            QStringLiteral("the %1 child of the memory benchmark failed (%2)").arg(mode, child.errorString()));
        return NAN;
    }
    const QByteArray out = child.readAllStandardOutput();
    // The bare child prints its counts first, so the label is searched for and not expected at the
    // start. Its text must match what both children print.
    const qsizetype at = out.indexOf("VmHWM-kB ");
    // Skips the nine characters of the label and reads up to the line's end: 250000 kB is 250000 *
    // 1024 / 1e6 = 256 MB.
    return at < 0 ? NAN
                  : out.mid(at + 9).trimmed().split('\n').value(0).toDouble() * 1024.0 / 1e6; // kB of 1024 bytes to MB
}

}

// Runs inside the child; the mode names must match those benchPeakMemory passes, and the result
// serves as the exit code.
int peakMemoryChild(const QString& mode, const QString& dataDir)
{
    if (mode == QLatin1String("program"))
        return programChild(dataDir);
    if (mode == QLatin1String("bare"))
        return bareChild(dataDir, HeldCards::Form::Packed);
    if (mode == QLatin1String("bare-variants"))
        return bareChild(dataDir, HeldCards::Form::Variants);
    std::fprintf(stderr, "unknown memory child: %s\n", qPrintable(mode));
    return 2;
}

void benchPeakMemory(const Cellar& cellar, const QString& workDir, const QString& executable, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("memory"));
    const double program = childPeakMB(executable, QStringLiteral("program"), dir, results);
    const double bare = childPeakMB(executable, QStringLiteral("bare"), dir, results);
    const double variants = childPeakMB(executable, QStringLiteral("bare-variants"), dir, results);
    std::printf("  peak memory: program %.1f MB, bare %.1f MB (%.1f MB with each value a QVariant)\n", program, bare,
                variants);
    // AtMost judges the program's own figure, not its ratio to the baseline: 300,000 cards may
    // take 500 MB, a smaller cellar 250 MB.
    results.add({QStringLiteral("8"),
                 QStringLiteral("Peak memory (VmHWM) of the program: started until its first idle is done, card list "
                                "shown and scrolled to its end, searches in both windows"),
                 cellar.size(), QStringLiteral("MB"), program, bare,
                 QStringLiteral("a process with the same Qt application that opens the file on SQLite and holds the "
                                "rows the program holds: every card (each row packed in one string, its numbers and "
                                "UTF-8 texts as SQLite gives them) with its search fields joined and folded, the "
                                "journal's IDs in order, the lookup values"),
                 Result::Target::AtMost, cellar.cards >= 300000 ? 500.0 : 250.0,
                 QStringLiteral("one child process each")});
    results.addNote(QStringLiteral("Peak memory on %1: the baseline holding each card's values as QVariants instead of "
                                   "packed, as a plain Qt program would, peaks at %2 MB (program %3 MB, packed %4 MB).")
                        .arg(cellar.size())
                        .arg(variants, 0, 'f', 0)
                        .arg(program, 0, 'f', 0)
                        .arg(bare, 0, 'f', 0));
}

}
