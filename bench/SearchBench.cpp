// The card window shown with its list, the program started as it starts (its
// message loop run until the work of its first idle is done): the first
// search then and the read of that idle; the search (Enter in the box, the
// list read again and repainted) against a scan of the joined and folded
// texts in memory; re-sorting the list, against the same ORDER BY of the IDs,
// and the first re-sort after a card changed, against the same re-sort in
// plain code over the rows held in memory.
#include "BareSqlite.h"
#include "HeldCards.h"
#include "InMemoryScan.h"
#include "InMemorySort.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"
#include "StatementTrace.h"

#include "cards/EnocellForm.h"
#include "db/Collation.h"
#include "db/DateValue.h"
#include "movements/InOutForm.h"
#include "movements/StockMovement.h"
#include "shell/MainForm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace bench {
namespace {

// Each loop runs from 0 to kRuns inclusive, so 16 passes are made. Pass 0 only warms things up and
// is kept out of the figures, which leaves the "median of 15" that the rows report.
constexpr int kRuns = 15;
// Shared by the rows of firstSearch and searchPass, because both time InMemoryScan::count as their
// baseline.
const QString kScanBaseline = QStringLiteral(
    "a scan of the fifteen search fields of every card, joined and folded beforehand in memory, counting those "
    "that hold the folded text with the substring search the program runs (eight characters at a time)");

// Builds the key list by quoting each column and giving it the program's collation: {"Produttore",
// "Descrizione"} becomes "Produttore" COLLATE x, "Descrizione" COLLATE x, "ID", with x standing
// for db::kCollation. The ID at the end settles ties, so equal texts have one fixed order. The
// caller must pass at least one column, since the comma before "ID" is put there unconditionally.
QString orderBy(const QStringList& columns)
{
    QStringList keys;
    for (const QString& c : columns)
        keys << QStringLiteral("\"%1\" COLLATE %2").arg(c, QLatin1String(db::kCollation));
    return keys.join(QStringLiteral(", ")) + QStringLiteral(", \"ID\"");
}

// The search in the card window as the user runs it: the text in the box,
// Enter, the list read again and repainted.
void searchPass(TfrmEnocell& window, const InMemoryScan& scan, const Cellar& cellar, const QString& text,
                Results& results)
{
    db::Table& cards = window.context().cards();
    QLineEdit* box = window.ricerca;
    // These two start out unequal, so counts that were never filled in cannot pass for an
    // agreement in the check below.
    int shown = -1;
    qint64 counted = -2;
    InTurn f;
    for (int i = 0; i <= kRuns; ++i) {
        // From the whole list each time: the same text again would only
        // look through the cards it found.
        box->clear();
        // The reset to the whole list and its repaint are finished here, before the clock starts,
        // so neither leaks into the timed search.
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        box->setText(text);
        // The timing begins with the text already in the box. It takes in the key press and the
        // events it leaves pending, because the repaint is part of what the row claims to measure.
        const Cost p = measured([&] {
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
        });
        shown = cards.recordCount();
        // The scan follows the program within the same pass, so a slow spell of the machine tends
        // to touch both figures rather than one.
        const Cost b = measured([&] { counted = scan.count(text); });
        if (i > 0) {
            f.program.add(p);
            f.bare.add(b);
        }
    }
    std::printf("  \"%s\": %d cards (in-memory scan %lld)\n", qPrintable(text), shown, counted);
    // Only the counts of the last pass are compared. A difference is added as a problem and the
    // row is still written, so the reader sees the figure together with the doubt about it.
    if (shown != counted)
        results.addProblem(QStringLiteral("search \"%1\" on %2: the program lists %3 cards, the scan counts %4")
                               .arg(text, cellar.size())
                               .arg(shown)
                               .arg(counted));
    // The limit of 20 is in milliseconds and applies to the program's median alone; the ratio to
    // the scan is reported but does not decide this target.
    results.add({QStringLiteral("2"),
                 QStringLiteral("Search in the card window (Enter), \"%1\": list read again and repainted").arg(text),
                 cellar.size(), QStringLiteral("ms"), f.program.median(), f.bare.median(), kScanBaseline,
                 Result::Target::Below, 20, QStringLiteral("median of %1").arg(kRuns)});
}

// Yields three rows for one order. The first loop times switching from `other` to `columns`, its
// pass 0 standing as the first re-sort and the remaining passes as the median; the second loop
// does the same with a movement recorded before each switch. `other` must differ from `columns`,
// or the timed call would have no new order to make. The movements are written to the data
// directory's own copy of the cellar.
void resort(TfrmEnocell& window, BareSqlite& bare, InMemorySort& plain, const Cellar& cellar,
            const QStringList& columns, const QStringList& other, Results& results)
{
    db::Table& cards = window.context().cards();
    // An earlier search may have left the list filtered. Emptying it brings back every card, which
    // the row count and the row-by-row comparison below rely on, as both baselines cover the whole
    // table.
    window.ricerca->clear();
    QTest::keyClick(window.ricerca, Qt::Key_Return);
    const QString select = QStringLiteral("SELECT ID FROM \"Schede\" ORDER BY ") + orderBy(columns);
    Figures program, baseline;
    Cost first, firstPlain;
    qint64 rows = 0;
    for (int i = 0; i <= kRuns; ++i) {
        cards.setSortedBy(other); // from another order each time
        QCoreApplication::processEvents();
        const Cost p = measured([&] {
            cards.setSortedBy(columns);
            QCoreApplication::processEvents();
        });
        // The value returned is kept as the number of rows read, and is compared with the
        // program's list after the loop.
        const Cost b = measured([&] { rows = bare.readToEnd(select); });
        if (i > 0) {
            program.add(p);
            baseline.add(b);
        } else {
            // Pass 0 is not thrown away here: it is the one that may have to make ranks, so it
            // gets a row of its own. The plain sort is timed in this pass only, as its
            // counterpart; the later passes are set against the SQL query instead.
            first = p;
            firstPlain = measured([&] { plain.sorted(columns); });
        }
    }
    std::printf("  first re-sort by %s: %.1f ms, in plain code with its ranks made %.1f ms\n",
                qPrintable(columns.join(QLatin1Char(','))), first.wall, firstPlain.wall);
    // There is no target for this row, since it rests on a single run that cannot be repeated once
    // the ranks exist.
    results.add({QStringLiteral("3"),
                 QStringLiteral("First re-sort by %1 since the start (its ranks made), repainted")
                     .arg(columns.join(QStringLiteral(", "))),
                 cellar.size(), QStringLiteral("ms"), first.wall, firstPlain.wall,
                 QStringLiteral("the same re-sort in plain code over the texts held in memory, ranking first each "
                                "sort column not ranked yet (each distinct text's collation key made once)"),
                 Result::Target::None, 0, QStringLiteral("one run")});
    if (rows != cards.recordCount())
        results.addProblem(QStringLiteral("re-sort on %1: %2 rows listed, %3 read bare")
                               .arg(cellar.size())
                               .arg(cards.recordCount())
                               .arg(rows));
    program.print(qPrintable(QStringLiteral("setSortedBy(%1)").arg(columns.join(QLatin1Char(',')))));
    baseline.print("bare ORDER BY, the IDs read to the end");
    // The limit is a ratio: with a bare median of 40 ms the program's median may reach 60 ms.
    results.add({QStringLiteral("3"),
                 QStringLiteral("Re-sort of the card list by %1, repainted").arg(columns.join(QStringLiteral(", "))),
                 cellar.size(), QStringLiteral("ms"), program.median(), baseline.median(),
                 QStringLiteral("`SELECT ID FROM Schede ORDER BY <the same keys> COLLATE ENOCELL, ID`, the IDs read "
                                "to the end (the program reads the same IDs and keeps the rows it holds)"),
                 Result::Target::RatioAtMost, 1.5, QStringLiteral("median of %1").arg(kRuns)});

    // The first re-sort after a card changed: a movement of the current card
    // each time, the re-sort against the same re-sort in plain code.
    InTurn afterChange;
    // Keeps the order from the latest plain sort, so that it can be compared with the program's
    // list once the loop is over.
    std::vector<qint64> order;
    for (int i = 0; i <= kRuns; ++i) {
        // Going to the other order comes before the movement, so the timed call meets both a
        // changed card and a change of order.
        cards.setSortedBy(other);
        StockMovement m;
        m.kind = StockMovement::Kind::Load;
        m.quantity = 1;
        m.purchasePrice = 7.5;
        m.salePrice = 15;
        m.day = db::dayOnly(db::toDays(QDateTime::currentDateTime()));
        // The movement is recorded and its events are handled before the clock starts, so the
        // figure holds the re-sort and repaint without the cost of the write. The fields set above
        // are kind, quantity, prices and day; none of them is a sort text, so the plain sort's
        // held texts still serve for the comparison.
        m.record(cards, window.context().journal());
        QCoreApplication::processEvents();
        const Cost p = measured([&] {
            cards.setSortedBy(columns);
            QCoreApplication::processEvents();
        });
        const Cost b = measured([&] { order = plain.sorted(columns); });
        if (i > 0) {
            afterChange.program.add(p);
            afterChange.bare.add(b);
        }
    }
    const int idColumn = cards.columnIndex(QStringLiteral("ID"));
    // -1 means that no difference has been found. Lists of different length count as differing
    // from row 0, which also keeps the loop below from running and indexing past the end of
    // `order`.
    int differsAt = int(order.size()) == cards.recordCount() ? -1 : 0;
    // Stops at the first row whose ID differs: a list of 7, 9, 3 against a plain order of 7, 3, 9
    // gives 1. The ID is the last key on both sides, so cards with equal texts must match as well.
    for (int row = 0; differsAt < 0 && row < cards.recordCount(); ++row)
        if (cards.valueAt(row, idColumn).toLongLong() != order[size_t(row)])
            differsAt = row;
    if (differsAt >= 0)
        results.addProblem(QStringLiteral("re-sort by %1 on %2: the program's order differs from the plain sort's "
                                          "from row %3 on")
                               .arg(columns.join(QStringLiteral(", ")), cellar.size())
                               .arg(differsAt));
    afterChange.program.print(
        qPrintable(QStringLiteral("after a movement, setSortedBy(%1)").arg(columns.join(QLatin1Char(',')))));
    afterChange.bare.print("the same re-sort in plain code");
    // The ratio is tighter here, 1.3, because both sides sort rows held in memory: 10 ms in plain
    // code allows the program 13 ms.
    results.add(
        {QStringLiteral("3"),
         QStringLiteral("First re-sort by %1 after a movement, repainted").arg(columns.join(QStringLiteral(", "))),
         cellar.size(), QStringLiteral("ms"), afterChange.program.median(), afterChange.bare.median(),
         QStringLiteral("the same re-sort in plain code over the same rows held in memory: the card IDs "
                        "ordered by ranks of the sort columns' distinct texts in the text order, made "
                        "beforehand as the program keeps them, the ID between equals"),
         Result::Target::RatioAtMost, 1.3, QStringLiteral("median of %1").arg(kRuns)});
}

// The first search once the program has done the work of its first idle:
// the cards should be held by then, so that it reads none of them.
void firstSearch(TfrmEnocell& window, const InMemoryScan& scan, const Cellar& cellar, Results& results)
{
    // The same text comes first among the passes that follow, and those check its count; this
    // function compares none itself.
    const QString text = QStringLiteral("rosso");
    window.ricerca->setText(text);
    QStringList statements;
    Cost program;
    {
        // The trace lives only in this block, so it sees the statements of the timed search and
        // nothing before or after it. They have to be copied out before the block ends.
        StatementTrace trace(window.context().database());
        program = measured([&] {
            QTest::keyClick(window.ricerca, Qt::Key_Return);
            QCoreApplication::processEvents();
        });
        statements = trace.readsAndWrites();
    }
    const Cost bare = measured([&] { scan.count(text); });
    std::printf("  first search \"%s\" after the start's idle: %.1f ms, %lld statements\n", qPrintable(text),
                program.wall, qlonglong(statements.size()));
    // The number of statements is written beside the run count: 0 shows that the list was filtered
    // from cards already held, while a higher number means the search went to the database.
    results.add({QStringLiteral("2"),
                 QStringLiteral("First search in the card window after the start's idle (Enter), \"%1\": list "
                                "filtered and repainted")
                     .arg(text),
                 cellar.size(), QStringLiteral("ms"), program.wall, bare.wall, kScanBaseline, Result::Target::AtMost,
                 firstTimeLimit(cellar), QStringLiteral("one run, %1 statements").arg(statements.size())});
}

}

// A step, not a scale: 200,000 cards still get 100 ms, and 300 ms applies from exactly 300,000 on.
double firstTimeLimit(const Cellar& cellar) { return cellar.cards >= 300000 ? 300 : 100; }

// Starts the program on a fresh copy, opens the card window and does all the measuring from a
// script that runs while that window is up. The first search must come before any other, and the
// sorts come last because they record movements. The figures of the start's idle are added after
// the program's run has returned.
void benchSearchAndSort(const Cellar& cellar, const QString& workDir, bool search, bool sort, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("search"));
    // Declared outside the callback, so that they outlive it and the window script that uses them
    // through references. They are filled inside, once the program's windows exist, so this second
    // connection is not open during the start.
    std::unique_ptr<BareSqlite> bare;
    std::unique_ptr<InMemoryScan> scan;
    std::unique_ptr<InMemorySort> plain;
    ProgramSeams seams(dir);
    StartIdle idle;
    const bool started = seams.startAndRun(
        [&] {
            bare = std::make_unique<BareSqlite>(dir + QStringLiteral("/enocell.mdb"));
            scan = std::make_unique<InMemoryScan>(bare->handle());
            TfrmEnocell& window = *seams.program->frmEnocell;
            // The script has to be queued before ArchivioClick below, which opens the card window
            // it is meant for. It borrows locals of this callback, so it must run before the
            // callback returns.
            seams.modal.scripts << [&](QDialog&) {
                // Brings up the list and paints it beforehand, so that the first timed search does
                // not pay for showing it.
                window.actElencoExecute();
                QCoreApplication::processEvents();
                if (search) {
                    firstSearch(window, *scan, cellar, results);
                    // The texts include a typographic apostrophe and Greek letters, so they must
                    // be decoded as UTF-8 before they reach the box and the scan.
                    for (const char* text : {"rosso", "barolo", "d’alba", "gran selezione", "Ξινόμαυρο"})
                        searchPass(window, *scan, cellar, QString::fromUtf8(text), results);
                }
                if (!sort)
                    return;
                // Made only when sorting is asked for. It must name every column used by the three
                // calls below. They share this one object, so ranks made for one order are there
                // for the next, and the third call has only Produttore left to rank.
                plain = std::make_unique<InMemorySort>(
                    bare->handle(),
                    QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Produttore")});
                resort(window, *bare, *plain, cellar, {QStringLiteral("Codice"), QStringLiteral("Descrizione")},
                       {QStringLiteral("Descrizione")}, results);
                resort(window, *bare, *plain, cellar, {QStringLiteral("Descrizione")},
                       {QStringLiteral("Codice"), QStringLiteral("Descrizione")}, results);
                resort(window, *bare, *plain, cellar, {QStringLiteral("Produttore"), QStringLiteral("Descrizione")},
                       {QStringLiteral("Descrizione")}, results);
            };
            seams.program->MainForm->ArchivioClick();
        },
        &idle);
    if (!started) {
        // Without a start there is nothing measured and `idle` says nothing, so the program's
        // messages are reported and the rows are left out.
        results.addProblem(
            QStringLiteral("the program did not start on %1: %2").arg(cellar.size(), seams.takeMessages()));
        return;
    }
    noteStartIdle(idle, cellar, dir + QStringLiteral("/enocell.mdb"), results);
    // Taken after the whole run, so a message raised during any search or sort ends up among the
    // problems.
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the search benchmark: %1").arg(messages));
}

void noteStartIdle(const StartIdle& idle, const Cellar& cellar, const QString& database, Results& results)
{
    // If the loop never became quiet there is no end point to measure to, so a problem is noted in
    // place of both rows.
    if (!idle.settled) {
        results.addProblem(
            QStringLiteral("on %1 the program's message loop never stayed quiet after the start").arg(cellar.size()));
        return;
    }
    BareSqlite bare(database);
    // The object lives only inside the timed lambda, so the figure covers opening up the rows,
    // joining and folding, and also the release of the memory.
    const Cost held = measured([&] { HeldCards cards(bare.handle(), HeldCards::Form::Packed); });
    std::printf("  the start's first idle: its work done %.1f ms after the main window first waited, the loop busy "
                "for %.1f ms at most meanwhile; plain read %.1f ms\n",
                idle.settledMs, idle.longestBusyMs, held.wall);
    results.add(
        {QStringLiteral("2"),
         QStringLiteral("The start's first idle: the cards read ahead of need, from the main window's first "
                        "wait until the message loop is quiet again"),
         cellar.size(), QStringLiteral("ms"), idle.settledMs, held.wall,
         QStringLiteral(
             "every card read and held in memory (each row packed in one string, as SQLite gives its values) with its "
             "fifteen search fields joined and folded"),
         Result::Target::None, 0, QStringLiteral("one run")});
    // The NAN baseline marks that plain SQLite has no message loop to compare with;
    // Result::ratio() then gives NAN too.
    results.add({QStringLiteral("2"),
                 QStringLiteral("The start's first idle: the longest the message loop is busy meanwhile (a key typed "
                                "then waits as long)"),
                 cellar.size(), QStringLiteral("ms"), idle.longestBusyMs, NAN, QString(), Result::Target::None, 0,
                 QStringLiteral("one run")});
}

}
