// The program on the server beside the program on the embedded file: the same
// code, the same cellar, the same clicks, each side in turn, so that the ratio
// is the engine's alone. After its start each side runs its message loop as
// the program does, so both hold the cards their first idle reads.
#include "Measure.h"
#include "ProgramSeams.h"
#include "ServerCellars.h"

#include "CellarGenerator.h"
#include "cards/EnocellForm.h"
#include "data/JournalPurge.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "movements/StockMovement.h"
#include "shell/MainForm.h"
#include "shell/StartupHousekeeping.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <cstdio>

namespace bench {
namespace {

// These three counts multiply with the timed rounds: with 3 rounds a search median rests on 15
// runs, a sort on 9 and a movement on 60.
constexpr int kSearchRuns = 5; // of each text, each round
constexpr int kSortRuns = 3;   // of each order, each round
constexpr int kMovements = 20; // each round
// The position in this array also indexes Side::search and Side::found, so the two engines are
// compared text by text.
const std::array<const char*, 3> kTexts = {"rosso", "d’alba", "Ξινόμαυρο"};
// In each pair the first entry is the order that is timed, and the second is the one set just
// before it. They must differ, or the timed call would have nothing to re-sort. The position also
// indexes Side::sort.
const std::array<std::pair<const char*, const char*>, 3> kOrders = {{
    {"Codice,Descrizione", "Descrizione"},
    {"Descrizione", "Codice,Descrizione"},
    {"Produttore,Descrizione", "Descrizione"},
}};

// "Codice,Descrizione" becomes the two columns Codice and Descrizione. There is no trimming, so
// the lists above are written without spaces.
QStringList columnsOf(const char* keys) { return QString::fromLatin1(keys).split(QLatin1Char(',')); }

// Every figure of one engine's side, over all rounds.
struct Side {
    QString name;
    // The current data directory; purge() sets it again for each of its runs.
    QString dir;
    Figures start, housekeeping, open, movement, purge;
    std::array<Figures, kTexts.size()> search;
    std::array<Figures, kOrders.size()> sort;
    // Each run overwrites the count, so the comparison at the end sees the last one, untimed
    // rounds included.
    std::array<int, kTexts.size()> found{};
    int listed = 0;
    QString problems;
};

// Drops empty texts, so callers can pass the collected messages on without testing them. The
// others pile up one to a line under the side's name until benchOnServer reports them.
void note(Side& side, const QString& what)
{
    if (!what.isEmpty())
        side.problems += side.name + QStringLiteral(": ") + what + QLatin1Char('\n');
}

// Runs as the card window's script. An untimed round does exactly the same work and only leaves
// out the figures, so it warms the same paths that are timed later.
void searchAndSort(TfrmEnocell& window, Side& side, bool timed)
{
    window.actElencoExecute();
    QCoreApplication::processEvents();
    QLineEdit* box = window.ricerca;
    db::Table& cards = window.context().cards();
    for (size_t t = 0; t < kTexts.size(); ++t)
        for (int i = 0; i < kSearchRuns; ++i) {
            // From the whole list each time, as after the box was emptied.
            box->clear();
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
            box->setText(QString::fromUtf8(kTexts[t]));
            const Cost c = measured([&] {
                QTest::keyClick(box, Qt::Key_Return);
                QCoreApplication::processEvents();
            });
            side.found[t] = cards.recordCount();
            if (timed)
                side.search[t].add(c);
        }
    // The last search left the list filtered. It is emptied again so that the sorts handle every
    // card and `listed` counts the whole table.
    box->clear();
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    for (size_t o = 0; o < kOrders.size(); ++o)
        for (int i = 0; i < kSortRuns; ++i) {
            cards.setSortedBy(columnsOf(kOrders[o].second)); // from another order each time
            QCoreApplication::processEvents();
            const Cost c = measured([&] {
                cards.setSortedBy(columnsOf(kOrders[o].first));
                QCoreApplication::processEvents();
            });
            if (timed)
                side.sort[o].add(c);
        }
    side.listed = cards.recordCount();
}

void movements(TMainForm& main, const ProgramSeams& seams, Side& side, bool timed)
{
    // Puts both engines on the first card of the same cellar, so each of the movements below falls
    // on one card and the sides do equal work.
    main.context().cards().first();
    const double today = db::dayOnly(db::toDays(seams.clock.now()));
    for (int i = 0; i < kMovements; ++i) {
        // Only the record is timed, with no event handling inside, so the figure is the cost of
        // the write and not of a repaint.
        const Cost c = measured([&] {
            StockMovement m;
            // Loads and unloads of one piece take turns. As kMovements is even, a round makes 10
            // of each and they balance out, so repeated rounds do not push the stock up or down.
            // An odd count would leave one load over each round.
            m.kind = i % 2 == 0 ? StockMovement::Kind::Load : StockMovement::Kind::Unload;
            m.quantity = 1;
            m.purchasePrice = 7.5;
            m.salePrice = 15;
            m.day = today;
            m.record(main.context().cards(), main.context().journal());
        });
        if (timed)
            side.movement.add(c);
    }
}

// One round of one side: the program started, its card window searched and
// sorted, movements recorded; then the tables opened on a connection alone.
void round(Side& side, bool timed)
{
    {
        // Lives in a block of its own, so the program is gone before the steps below open the same
        // cellar on a separate connection and run the housekeeping alone.
        ProgramSeams seams(side.dir);
        bool started = false;
        const Cost start = measured([&] { started = seams.startAndActivate(); });
        // A side that fails to start gets no figures for this round, not even for the steps that
        // need no program; the reason goes among its problems.
        if (!started) {
            note(side, QStringLiteral("the program did not start: ") + seams.takeMessages());
            return;
        }
        if (timed)
            side.start.add(start);
        // Then on as the program goes on: its message loop run until the
        // work of its first idle is done (the cards read ahead of need).
        const StartIdle idle = seams.runAsTheProgram([&] {
            // The movements are recorded from the main window first. The script is queued before
            // the click because it runs while the card window is open, and it uses `seams` and
            // `side`, which both outlast the call.
            TMainForm& main = *seams.program->MainForm;
            movements(main, seams, side, timed);
            seams.modal.scripts << [&](QDialog&) { searchAndSort(*seams.program->frmEnocell, side, timed); };
            main.ArchivioClick();
        });
        // The figures taken stay in the medians even so; the note tells the reader that the cards
        // may not all have been held by then.
        if (!idle.settled)
            note(side, QStringLiteral("the message loop never stayed quiet after the start"));
        note(side, seams.takeMessages());
    }
    db::Database connection;
    connection.setFileName(side.dir + QStringLiteral("/enocell.mdb"));
    // The sort order is set before the table is opened, so the figure includes reading the cards
    // in that order. Both tables are local to the lambda and are gone before the connection is
    // closed.
    const Cost open = measured([&] {
        connection.open();
        db::Table cards(connection, QStringLiteral("Schede")), journal(connection, QStringLiteral("Giornale"));
        cards.setSortedBy({QStringLiteral("Descrizione")});
        cards.open();
        journal.open();
    });
    if (timed)
        side.open.add(open);
    // Closed first, so that the housekeeping does its work on the cellar without this connection
    // still open on it.
    connection.close();
    const Cost kept = measured([&] { housekeeping::run(side.dir + QLatin1Char('/')); });
    if (timed)
        side.housekeeping.add(kept);
}

// Half of the journal's ten years: about half of its rows go. Each run from
// the generated journal, made again outside the timing by `fresh`.
void purge(Side& side, const std::function<QString()>& fresh, qint64* left)
{
    // The middle day, by whole-number division: a span of 3,651 days would give the day 1,825 days
    // after the first. Both engines get the same day, so they should keep the same number of rows.
    const double day = db::toDays(firstJournalDay().addDays(firstJournalDay().daysTo(lastJournalDay()) / 2));
    // A purge uses up its rows, so each run needs a new copy. It has to be made before the
    // connection is opened, since it replaces the directory the connection names.
    side.dir = fresh();
    db::Database connection;
    connection.setFileName(side.dir + QStringLiteral("/enocell.mdb"));
    connection.open();
    // Copying, connecting and the count afterwards stay outside the clock. Every run is added, as
    // the purges have no untimed round.
    const Cost c = measured([&] { purgeJournal(connection, day); });
    side.purge.add(c);
    // Counts what is left so that the two engines can be compared; the caller keeps the count of
    // the last run. Being declared after the connection, the table is destroyed before it.
    db::Table journal(connection, QStringLiteral("Giornale"));
    journal.open();
    *left = journal.recordCount();
}

}

// Takes both engines through the same rounds in turn, then through the purges, checks that they
// found, listed and kept the same, and writes one row for each operation. The purges come last
// because they replace the directories that the rounds work in.
void benchOnServer(const Cellar& cellar, const QString& workDir, ServerCellars& server, int rounds, Results& results)
{
    // Only the name and the directory are given; the figures start empty and the counts at 0.
    Side embedded{QStringLiteral("embedded"), bench::freshDataDir(cellar, workDir, QStringLiteral("engine-embedded"))};
    Side onServer{QStringLiteral("server"), server.freshDataDir(cellar, workDir, QStringLiteral("engine-server"))};
    // One untimed round of each first: caches warm, the first start's backup written.
    for (int r = 0; r <= rounds; ++r) {
        std::printf("  round %d of %d\n", r, rounds);
        // Shows the progress at once even when the output is buffered, as a round can take a
        // while.
        std::fflush(stdout);
        round(embedded, r > 0);
        round(onServer, r > 0);
    }
    // Different from the start, so that if no purge ran the check below reports a mismatch instead
    // of a false agreement.
    qint64 leftEmbedded = -1, leftServer = -2;
    for (int r = 0; r < rounds; ++r) {
        purge(
            embedded, [&] { return bench::freshDataDir(cellar, workDir, QStringLiteral("engine-embedded")); },
            &leftEmbedded);
        purge(
            onServer, [&] { return server.freshDataDir(cellar, workDir, QStringLiteral("engine-server")); },
            &leftServer);
    }
    // Comes after the last purge, and the counts compared below are already held in variables, so
    // the copies are no longer needed.
    server.dropCopies();

    // A ratio means little if the engines found different cards, so a difference is listed as a
    // problem beside the rows.
    for (size_t t = 0; t < kTexts.size(); ++t)
        if (embedded.found[t] != onServer.found[t])
            results.addProblem(QStringLiteral("search \"%1\" on %2: %3 cards on the embedded engine, %4 on the server")
                                   .arg(QString::fromUtf8(kTexts[t]), cellar.size())
                                   .arg(embedded.found[t])
                                   .arg(onServer.found[t]));
    if (embedded.listed != onServer.listed || leftEmbedded != leftServer)
        results.addProblem(QStringLiteral("on %1: the embedded engine lists %2 cards and keeps %3 journal rows after "
                                          "the purge, the server %4 and %5")
                               .arg(cellar.size())
                               .arg(embedded.listed)
                               .arg(leftEmbedded)
                               .arg(onServer.listed)
                               .arg(leftServer));
    for (const QString& problems : {embedded.problems, onServer.problems})
        if (!problems.isEmpty())
            results.addProblem(QStringLiteral("on %1: %2").arg(cellar.size(), problems.trimmed()));

    results.setServerNote(
        QStringLiteral("Each figure is the program's own code doing the work on a cellar held by a PostgreSQL server "
                       "(%1, a private cluster of the benchmark's own on a Unix socket of this machine, its default "
                       "settings, every commit synced to the disk), beside the same code on the same cellar in an "
                       "embedded file, in the same run: the program started in a data directory whose connection "
                       "file names the server, then in one with the file, in turn, %2 rounds after an untimed one. "
                       "The server cellar is loaded once with the program's own move to a server (`COPY`), and "
                       "each side starts from the generated rows. Target: within %3× of the embedded engine for "
                       "each, a movement under 5 ms.")
            .arg(server.serverVersion())
            .arg(rounds)
            .arg(EngineResult::kRatioAtMost));
    const QString size = cellar.size();
    // Takes the embedded figures first and the server's second, while EngineResult holds the
    // server's first; the medians are swapped to match when the row is made. The default NAN for
    // `below` leaves the ratio as the only target: 9 ms on the server against 4 ms embedded is
    // 2.25 and misses the limit of 2.
    auto row = [&](const char* item, const QString& operation, const Figures& e, const Figures& s, double below = NAN) {
        e.print(qPrintable(QStringLiteral("embedded: ") + operation));
        s.print(qPrintable(QStringLiteral("server:   ") + operation));
        // When a side never started it has no figures, so the row is left out rather than made
        // from a median of nothing.
        if (e.empty() || s.empty())
            return;
        results.add(EngineResult{QLatin1String(item), operation, size, s.median(), e.median(), below,
                                 QStringLiteral("median of %1").arg(s.size())});
    };
    row("1",
        QStringLiteral("Start-up in the benchmark's process: housekeeping (on the server its snapshot backup "
                       "into an embedded file), connection, tables, lookup lists"),
        embedded.start, onServer.start);
    row("1",
        QStringLiteral("Start-up's housekeeping alone: on the file its check, backup copy and compaction when due, on "
                       "the server its check and snapshot backup"),
        embedded.housekeeping, onServer.housekeeping);
    row("1", QStringLiteral("Connection, cards (by Descrizione) and journal opened"), embedded.open, onServer.open);
    // One row for each text, with the same index picking the text and both sides' figures.
    for (size_t t = 0; t < kTexts.size(); ++t)
        row("2",
            QStringLiteral("Search in the card window (Enter), \"%1\": list read again and repainted")
                .arg(QString::fromUtf8(kTexts[t])),
            embedded.search[t], onServer.search[t]);
    for (size_t o = 0; o < kOrders.size(); ++o)
        row("3",
            QStringLiteral("Re-sort of the card list by %1, repainted")
                .arg(columnsOf(kOrders[o].first).join(QStringLiteral(", "))),
            embedded.sort[o], onServer.sort[o]);
    // The only row with a limit of its own, and both conditions must hold: 4 ms on the server is
    // under 5 ms, but against 1.5 ms embedded the ratio is about 2.7 and the target is missed.
    row("4", QStringLiteral("One movement: journal row and card update in one transaction"), embedded.movement,
        onServer.movement, 5.0);
    row("5", QStringLiteral("Journal purge of half the journal: the data layer's purge"), embedded.purge,
        onServer.purge);
}

}
