// The list page of the card window over a large cellar, offscreen, the
// program started as it starts (its first idle's work done): the window
// shown from the menu with its list page, the list scrolled to its end, and
// page steps through it, each with the repaint that follows; against bare
// SELECTs of the rows those pages show (LIMIT and OFFSET in the list's order).
#include "BareSqlite.h"
#include "Measure.h"
#include "ProgramSeams.h"
#include "Scenarios.h"

#include "cards/EnocellForm.h"
#include "db/Collation.h"
#include "shell/MainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <cstdio>

namespace bench {
namespace {

// The number of timed showings; the loop makes one more, the first, which is kept apart.
constexpr int kShows = 5;
// Steps in each showing, made once by the scroll bar and once more by the key.
constexpr int kSteps = 60;

// Counts the paint events that reach the object it is installed on. It returns false so that the
// events go on to the widget and the painting still takes place.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The caller binds the limit first, then the offset. The ID settles the order of equal
// descriptions; without it, neighbouring pages could repeat or miss a card.
QString pageSql()
{
    return QStringLiteral("SELECT * FROM \"Schede\" ORDER BY \"Descrizione\" COLLATE %1, \"ID\" LIMIT ? OFFSET ?")
        .arg(QLatin1String(db::kCollation));
}

}

// The program's part runs whole inside startAndRun(), filling the figures declared here; the bare
// statements follow once it is over, because they need the rows per page found on the screen.
// Results are added only at the end, when both sides are known.
void benchListPage(const Cellar& cellar, const QString& workDir, Results& results)
{
    const QString dir = freshDataDir(cellar, workDir, QStringLiteral("listpage"));
    ProgramSeams seams(dir);
    PaintCounter painted;
    Figures firstShowing, showing, toEnd, scrollSteps, keySteps, backToMain;
    int rowsPerPage = 0, paintsWhileStepping = 0;
    bool activated = false;
    const bool started = seams.startAndRun([&] {
        TMainForm& main = *seams.program->MainForm;
        TfrmEnocell& window = *seams.program->frmEnocell;
        auto* grid = window.findChild<QTableView*>(QStringLiteral("schedeGrid"));
        // A table view paints its cells on the viewport, so the paint events have to be caught
        // there and not on the grid itself.
        grid->viewport()->installEventFilter(&painted);
        // Noted before the card window is first opened, as that takes the activation away.
        activated = QApplication::activeWindow() == &main;
        // Run 0 is the first showing after the start; runs 1 to 5 are the timed ones.
        for (int run = 0; run <= kShows; ++run) {
            const bool timedRun = run > 0;
            QElapsedTimer clock;
            // Queued before the click that opens the window. It refers to this pass's clock and
            // flag by reference, so it has to run before the pass ends.
            seams.modal.scripts << [&](QDialog&) {
                window.actElencoExecute();
                // Handles the pending events, repaints among them, before the clock is read, so
                // the figure runs from the menu click to the list on screen.
                QCoreApplication::processEvents();
                (timedRun ? showing : firstShowing).add(double(clock.nsecsElapsed()) / 1e6);
                // Whole rows only: a viewport 610 high with rows of 24 gives 25. The bare
                // statements use this number as their limit.
                rowsPerPage = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
                const Cost end = measured([&] {
                    grid->scrollToBottom();
                    QCoreApplication::processEvents();
                });
                // Back to the top untimed, so that the page steps start from the first card.
                grid->scrollToTop();
                QCoreApplication::processEvents();
                // The difference from this count covers the scroll bar steps alone. Each pass
                // overwrites the result, so the last pass is the one reported.
                const int before = painted.paints;
                Figures steps, keys;
                for (int i = 0; i < kSteps; ++i)
                    steps.add(measured([&] {
                        // The action only moves the bar; the repaint comes with the events handled
                        // next, which is why both are inside the timing.
                        grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
                        QCoreApplication::processEvents();
                    }));
                paintsWhileStepping = painted.paints - before;
                // The keys need the focus on the grid. Unlike the scroll bar, PageDown moves the
                // current card, so the two kinds of step are kept in separate figures.
                grid->setFocus();
                for (int i = 0; i < kSteps; ++i)
                    keys.add(measured([&] {
                        QTest::keyClick(grid, Qt::Key_PageDown);
                        QCoreApplication::processEvents();
                    }));
                // The steps of the first showing are made as well but not kept, so its first-time
                // costs stay out of these figures.
                if (timedRun) {
                    toEnd.add(end);
                    scrollSteps.append(steps);
                    keySteps.append(keys);
                }
            };
            // Started as the last thing before the click, so that queueing the script is not
            // timed.
            clock.start();
            main.ArchivioClick();
            // Back to the main window: its activation, as the window system
            // sends it once the card window has gone.
            const Cost back = measured([&] {
                // sendEvent() delivers the activation at once; processEvents() then handles what
                // it has posted, so both belong to the cost.
                QEvent activate(QEvent::WindowActivate);
                QCoreApplication::sendEvent(&main, &activate);
                QCoreApplication::processEvents();
            });
            if (timedRun)
                backToMain.add(back);
        }
    });
    // Nothing was measured, so the function leaves before any result is added.
    if (!started) {
        results.addProblem(
            QStringLiteral("the program did not start on %1: %2").arg(cellar.size(), seams.takeMessages()));
        return;
    }
    if (!activated)
        results.addProblem(
            QStringLiteral("on %1 the main window was not active once the program was idle").arg(cellar.size()));
    std::printf("  %d rows a page; %d paints of the list for %d page steps\n", rowsPerPage, paintsWhileStepping,
                kSteps);
    // Each of the 60 steps should bring at least one paint. With fewer, the times may lack the
    // drawing; they are still reported, with this warning beside them.
    if (paintsWhileStepping < kSteps)
        results.addProblem(QStringLiteral("the list page was painted %1 times for %2 page steps: the offscreen "
                                          "figures may leave out the painting")
                               .arg(paintsWhileStepping)
                               .arg(kSteps));

    BareSqlite bare(dir + QStringLiteral("/enocell.mdb"));
    const qint64 cards = bare.scalar(QStringLiteral("SELECT count(*) FROM \"Schede\""));
    // Only the baseline half is used here, so the program's work is empty; inTurn() still gives
    // the baseline its untimed first run.
    const InTurn show = inTurn(
        kShows, [] {},
        [&] {
            bare.scalar(QStringLiteral("SELECT count(*) FROM \"Schede\""));
            bare.readToEnd(pageSql(), {rowsPerPage, 0});
        });
    Figures everyCard;
    // Measured without an untimed run before it, as the showing it is compared with comes first
    // too.
    for (int i = 0; i < 3; ++i)
        everyCard.add(measured([&] {
            bare.readToEnd(QStringLiteral("SELECT * FROM \"Schede\" ORDER BY \"Descrizione\" COLLATE %1, \"ID\"")
                               .arg(QLatin1String(db::kCollation)));
        }));
    const InTurn end = inTurn(
        kShows, [] {},
        [&] {
            // With 50000 cards and 25 rows a page the offset is 49975. When the cards do not fill
            // a page it turns negative, which SQLite takes as 0.
            bare.readToEnd(pageSql(), {rowsPerPage, cards - rowsPerPage});
        });
    Figures bareSteps;
    // Starts at 1 because the first step already leaves the first page: with 25 rows the offsets
    // run 25, 50 and so on to 1500. An offset past the last card simply returns no rows.
    for (int i = 1; i <= kSteps; ++i)
        bareSteps.add(measured([&] { bare.readToEnd(pageSql(), {rowsPerPage, i * rowsPerPage}); }));

    firstShowing.print("first showing after the start");
    showing.print("window shown with its list page");
    toEnd.print("scrolled to the end");
    scrollSteps.print("page step by the scroll bar");
    keySteps.print("PageDown key (the current card moves)");
    show.bare.print("bare count and first page");
    end.bare.print("bare last page");
    bareSteps.print("bare page at each step");
    const QString size = cellar.size();
    const QString page = QStringLiteral("`SELECT * FROM Schede ORDER BY Descrizione COLLATE ENOCELL, ID LIMIT <rows "
                                        "a page> OFFSET <first row shown>`");
    // There is just one first showing, so the median is that single time.
    results.add({QStringLiteral("6"),
                 QStringLiteral("Card window shown from the menu for the first time after the start "
                                "(empty search box), list page on screen"),
                 size, QStringLiteral("ms"), firstShowing.median(), everyCard.median(),
                 QStringLiteral("every card read in the list's order: `SELECT * FROM Schede ORDER BY Descrizione "
                                "COLLATE ENOCELL, ID` to the end"),
                 Result::Target::Below, 300, QStringLiteral("one run")});
    backToMain.print("back to the main window");
    results.add({QStringLiteral("6"),
                 QStringLiteral("Back to the main window after closing the card window, nothing changed"), size,
                 QStringLiteral("ms"), backToMain.median(), NAN, QString(), Result::Target::Below, 50,
                 QStringLiteral("median of %1").arg(kShows)});
    results.add({QStringLiteral("6"), QStringLiteral("Card window shown from the menu again, list page on screen"),
                 size, QStringLiteral("ms"), showing.median(), show.bare.median(),
                 QStringLiteral("`SELECT count(*) FROM Schede` and the first page: ") + page, Result::Target::None, 0,
                 QStringLiteral("median of %1").arg(kShows)});
    results.add({QStringLiteral("6"), QStringLiteral("List scrolled to the end (scrollToBottom and repaint)"), size,
                 QStringLiteral("ms"), toEnd.median(), end.bare.median(), QStringLiteral("the last page: ") + page,
                 Result::Target::Below, 16, QStringLiteral("median of %1").arg(kShows)});
    // The slowest step is held against the 16 ms, not the median: one late step among the 300 of
    // five showings is enough to miss the limit. The baseline beside it is a median.
    results.add({QStringLiteral("6"),
                 QStringLiteral("List page step by the scroll bar, slowest (%1 rows a page)").arg(rowsPerPage), size,
                 QStringLiteral("ms"), scrollSteps.max(), bareSteps.median(),
                 QStringLiteral("the page shown after each step: ") + page, Result::Target::Below, 16,
                 QStringLiteral("%1 steps").arg(scrollSteps.size())});
    // Takes the same bare pages as the scroll bar steps for its baseline, though here moving the
    // current card is part of the time.
    results.add({QStringLiteral("6"), QStringLiteral("List page step by the PageDown key, slowest (the card moves)"),
                 size, QStringLiteral("ms"), keySteps.max(), bareSteps.median(),
                 QStringLiteral("the page shown after each step: ") + page, Result::Target::Below, 16,
                 QStringLiteral("%1 steps").arg(keySteps.size())});
    // Taken last, so that whatever was noted during the showings is reported along with the
    // figures.
    const QString messages = seams.takeMessages();
    if (!messages.isEmpty())
        results.addProblem(QStringLiteral("messages during the list page benchmark: %1").arg(messages));
}

}
