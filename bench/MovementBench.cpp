// The movement window: keystrokes in its search box, each a full pass of the
// card filter with the grid repainted, against the bare count for the text the
// box then holds; and one movement (journal row and card update in one
// transaction) against the bare INSERT and UPDATE in one transaction.
#include "BareSqlite.h"
#include "InMemoryScan.h"
#include "Keystrokes.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"
#include "StatementTrace.h"

#include "db/DateValue.h"
#include "movements/InOutForm.h"
#include "movements/StockMovement.h"
#include "shell/MainForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

namespace bench {

// Works in two halves. Inside the running program it times two openings of the window and the keys
// typed, noting the box's text after each key; once the message loop has ended, it replays those
// same texts on the in-memory scan. The noted texts and the key figures must stay in step, index
// by index, because the list of slowest keys pairs them.
void benchMovementKeystrokes(const Cellar& cellar, const QString& workDir, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("keystrokes"));
    ProgramSeams seams(dir);
    Figures keys;
    QStringList texts; // what the box held after each key
    QElapsedTimer opening;
    double firstOpening = 0, againOpening = 0;
    // Opened, and its first showing painted.
    auto opened = [&] {
        // Showing a window only queues its painting, so the events are served before the clock is
        // read. Nanoseconds become milliseconds: 12,500,000 ns is 12.5 ms.
        QCoreApplication::processEvents();
        return double(opening.nsecsElapsed()) / 1e6;
    };
    const bool started = seams.startAndRun([&] {
        // Queued before the click that opens the window, since the script runs inside that click.
        // The reject at its end closes the window and lets the click return; the second script is
        // queued only then, so each opening meets its own.
        seams.modal.scripts << [&](QDialog& shown) {
            firstOpening = opened();
            QLineEdit* box = static_cast<TfrmInOut&>(shown).ckdescrizione;
            // Focus is given and its events are served before the first key, so that this work
            // does not fall into that key's time.
            box->setFocus();
            QCoreApplication::processEvents();
            // Narrowing down to one wine and widening again; a letter most
            // cards hold and one that none holds.
            const QStringList typed = {QStringLiteral("barolo bric"), QStringLiteral("etna rosso riserva"),
                                       QString::fromUtf8("barbera d’alba"), QStringLiteral("a"), QStringLiteral("q")};
            // The same figures are passed twice, so typing and erasing are judged as one set of
            // keys.
            for (const QString& text : typed)
                typeAndErase(box, text, keys, keys, [&](const QString& now) { texts << now; });
            shown.reject();
        };
        opening.start();
        seams.program->MainForm->MovimentiClick();
        seams.modal.scripts << [&](QDialog& shown) {
            againOpening = opened();
            shown.reject();
        };
        // Starting the timer again sets it back to zero, so the second opening is timed alone,
        // without the first and its keystrokes.
        opening.start();
        seams.program->MainForm->MovimentiClick();
    });
    if (!started) {
        results.addProblem(
            QStringLiteral("the program did not start on %1: %2").arg(cellar.size(), seams.takeMessages()));
        return;
    }
    std::printf("  movement window shown from the menu: the first time %.1f ms, again %.1f ms\n", firstOpening,
                againOpening);
    // The window's second opening stands in the baseline column, so the ratio tells how much
    // dearer the first one is. There is one run only, because a started program has just one first
    // opening.
    results.add({QStringLiteral("2"),
                 QStringLiteral("First opening of the movement window after the start's idle, shown and painted"),
                 cellar.size(), QStringLiteral("ms"), firstOpening, againOpening,
                 QStringLiteral("the program's own opening of the window again, nothing changed"),
                 Result::Target::AtMost, firstTimeLimit(cellar), QStringLiteral("one run")});

    // Opened after the message loop has ended, so the program's own events do not run during the
    // baseline.
    BareSqlite bare(dir + QStringLiteral("/enocell.mdb"));
    // The scan is built before anything is timed: reading the cards and folding their text is not
    // part of the baseline's figures.
    const InMemoryScan scan(bare.handle());
    // One untimed pass first, so that the first timed text does not pay for cold caches.
    scan.count(texts.value(0));
    Figures baseline;
    // One pass for each noted text, in the same order, so both sides answer the same searches the
    // same number of times.
    for (const QString& text : std::as_const(texts))
        baseline.add(measured([&] { scan.count(text); }));
    keys.print("keystroke in the movement search");
    {
        // The slowest keys, with what the box held after each: which texts cost most.
        std::vector<size_t> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts indices and leaves keys.ms as it is, so an index still leads to its text. Times of
        // 4, 9 and 6 ms give the order 1, 2, 0.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys.ms[a] > keys.ms[b]; });
        std::printf("  slowest keys:");
        for (size_t i = 0; i < std::min<size_t>(5, order.size()); ++i)
            std::printf(" %.1f ms \"%s\";", keys.ms[order[i]], qPrintable(texts.value(qsizetype(order[i]))));
        std::printf("\n");
    }
    baseline.print("in-memory scan for the text after the key");
    const QString what = QStringLiteral("a scan of the fifteen search fields of every card, joined and folded "
                                        "beforehand in memory, counting those that hold the folded text "
                                        "with the substring search the program runs (eight characters at a time)");
    // Below is a strict limit: a median of exactly 30 ms does not meet it.
    results.add({QStringLiteral("2"),
                 QStringLiteral("Keystroke in the movement search, median (re-filter, count, grid repaint)"),
                 cellar.size(), QStringLiteral("ms"), keys.median(), baseline.median(), what, Result::Target::Below, 30,
                 QStringLiteral("%1 keys").arg(keys.size())});
    results.add({QStringLiteral("2"), QStringLiteral("Keystroke in the movement search, slowest"), cellar.size(),
                 QStringLiteral("ms"), keys.max(), baseline.max(), what, Result::Target::Below, 50,
                 QStringLiteral("%1 keys").arg(keys.size())});
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the keystroke benchmark: %1").arg(messages));
}

void benchMovement(const Cellar& cellar, const QString& workDir, Results& results)
{
    constexpr int kRuns = 60;
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("movement"));
    ProgramSeams seams(dir);
    InTurn f;
    qint64 written = -1;
    QStringList statements;
    const bool started = seams.startAndRun([&] {
        TMainForm& main = *seams.program->MainForm;
        // StockMovement is given no card ID, so the position of the card table has to be set
        // before the first movement.
        main.context().cards().first();
        // Both sides take their day from the same fixed clock, the program's as a day number and
        // the bare one's as ISO text.
        const double today = db::dayOnly(db::toDays(seams.clock.now()));
        const QString day = seams.clock.now().date().toString(Qt::ISODate);
        // On the program's own connection: a second one would make each side
        // find the file changed by the other before every movement, and read
        // its pages afresh, which no user's movement has to.
        BareSqlite bare(main.context().database().handle());
        // The bare movements go to another card than the program's.
        const qint64 bareCard = bare.scalar(QStringLiteral("SELECT max(\"ID\") FROM \"Schede\""));
        // Counted before the first movement; the difference taken after the timed runs covers the
        // rows of both sides, as they share one journal.
        const qint64 journalBefore = bare.scalar(QStringLiteral("SELECT count(*) FROM \"Giornale\""));
        int turn = 0;
        auto movement = [&] {
            StockMovement m;
            // Even turns load one bottle and odd turns unload one, so the card's stock does not
            // drift over the runs. The untimed first run takes a turn too.
            m.kind = turn++ % 2 == 0 ? StockMovement::Kind::Load : StockMovement::Kind::Unload;
            m.quantity = 1;
            m.purchasePrice = 7.5;
            m.salePrice = 15;
            m.day = today;
            m.record(main.context().cards(), main.context().journal());
        };
        f = inTurn(kRuns, movement, [&] {
            // IMMEDIATE takes the write lock at the start of the transaction instead of at its
            // first write.
            bare.exec(QStringLiteral("BEGIN IMMEDIATE"));
            // The card's code, name and year are copied by the SELECT, so the bare side reads the
            // card as well. The day and the card's ID are bound in the order of the question
            // marks.
            bare.exec(
                QStringLiteral("INSERT INTO \"Giornale\" (\"Causale\",\"Data\",\"Codice\",\"Descrizione\",\"Anno\","
                               "\"Quantita\",\"Prezzo_acq\",\"Prezzo_ven\") "
                               "SELECT 'C', ?, \"Codice\", \"Descrizione\", \"Anno\", 1, 7.5, 15 "
                               "FROM \"Schede\" WHERE \"ID\" = ?"),
                {day, bareCard});
            // In SQL, NULL + 1 is NULL; coalesce makes a card without a stock figure start from 0
            // and end at 1.
            bare.exec(
                QStringLiteral("UPDATE \"Schede\" SET \"Quantita\" = coalesce(\"Quantita\",0) + 1, "
                               "\"Ultimo_carico\" = ?, \"Prezzo_Acq\" = 7.5, \"Prezzo_Ven\" = 15 WHERE \"ID\" = ?"),
                {day, bareCard});
            bare.exec(QStringLiteral("COMMIT"));
        });
        // Has to be counted before the traced movement below, which adds one more row.
        written = bare.scalar(QStringLiteral("SELECT count(*) FROM \"Giornale\"")) - journalBefore;
        // The statements of one movement, as the test counts them.
        StatementTrace trace(main.context().database());
        // One more movement outside the timed runs, so that tracing costs the figures nothing.
        movement();
        statements = trace.readsAndWrites();
    });
    if (!started) {
        results.addProblem(
            QStringLiteral("the program did not start on %1: %2").arg(cellar.size(), seams.takeMessages()));
        return;
    }
    // Each side runs once untimed and 60 times timed, so 2 * 61 = 122 rows are due. Another count
    // means that some movement did not write its single row, and the times would not compare like
    // with like.
    if (written != 2 * (kRuns + 1))
        results.addProblem(QStringLiteral("movements on %1: %2 journal rows written, %3 expected")
                               .arg(cellar.size())
                               .arg(written)
                               .arg(2 * (kRuns + 1)));
    f.program.print("StockMovement::record");
    f.bare.print("bare INSERT + UPDATE in one transaction");
    std::printf("  statements of one movement:\n    %s\n", qPrintable(statements.join(QStringLiteral("\n    "))));
    // Judged by the ratio of the medians: if the bare transaction takes 2 ms, the program may take
    // 3.
    results.add(
        {QStringLiteral("4"), QStringLiteral("One movement: journal row and card update in one transaction"),
         cellar.size(), QStringLiteral("ms"), f.program.median(), f.bare.median(),
         QStringLiteral("`BEGIN IMMEDIATE`, `INSERT INTO Giornale` of the card's code, name and year, "
                        "`UPDATE Schede` of stock, last movement and prices by ID, `COMMIT` (on the program's own "
                        "connection, so with its synchronous mode)"),
         Result::Target::RatioAtMost, 1.5, QStringLiteral("median of %1").arg(kRuns)});
    // A count has no baseline here; NAN leaves the ratio blank, and AtMost looks at the count
    // alone.
    results.add({QStringLiteral("4"),
                 QStringLiteral("Statements per movement (SQLite's statement trace, as the movement window's test "
                                "counts them)"),
                 cellar.size(), QStringLiteral("statements"), double(statements.size()), NAN, QString(),
                 Result::Target::AtMost, 4, QStringLiteral("one movement")});
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the movement benchmark: %1").arg(messages));
}

}
