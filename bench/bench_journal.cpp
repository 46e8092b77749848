// The journal window's list over a journal of a million movements: reading
// the keys in order (opening, a new sort or search), and a page of rows as the
// grid scrolls to it. Prints medians in milliseconds.
#include "data/DataDirectorySetup.h"
#include "data/JournalView.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// The work runs once more than it is timed, so that the first pass can fill the caches without
// counting. The result is the middle of the sorted times: index 2 of 5 runs, or the upper of the
// two middle ones for an even number. runs must be at least 1, since an empty list has no middle.
double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    work(); // one untimed run
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    db::Database database;
    database.setFileName(dir.filePath(QStringLiteral("enocell.mdb")));
    database.open();
    {
        db::Transaction fill(database);
        // Both placeholders take the row count: the first ends the recursion, the second spreads
        // the dates in rising order over 3650 days. The division is between integers, so row 1000
        // of 1,000,000 falls 3 days after 2016-01-01. Every third row gets a negative quantity:
        // row 3 is 'S' with -4, row 4 is 'C' with 5.
        database.execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO Giornale (Causale, Data, Codice, Descrizione, Anno, Quantita, Prezzo_acq, Prezzo_ven) "
                "SELECT CASE WHEN i % 3 = 0 THEN 'S' ELSE 'C' END, date('2016-01-01', '+' || (i * 3650 / ?) || ' "
                "days'), "
                "'W-' || (i % 5000), 'Wine number ' || (i % 5000), 2000 + i % 24, "
                "CASE WHEN i % 3 = 0 THEN -(i % 6) - 1 ELSE i % 12 + 1 END, 10 + i % 40, 25 + i % 60 FROM n"),
            {rows, rows});
        fill.commit();
    }
    data::JournalView view(database);
    std::printf("journal rows: %d\n", rows);
    std::printf("keys read in date order (opening): %.1f ms\n", medianMs(5, [&] { view.reload(); }));
    view.setOrder(data::JournalView::Name, false);
    std::printf("keys read in name order (a title click): %.1f ms\n", medianMs(5, [&] { view.reload(); }));
    view.setOrder(data::JournalView::Day, false);
    data::JournalCriteria search;
    // Of the 5000 different descriptions 111 hold this text: numbers 42, 420 to 429 and 4200 to
    // 4299.
    search.search = QStringLiteral("number 42");
    view.setCriteria(search);
    std::printf("keys read with a search text: %.1f ms\n", medianMs(5, [&] { view.reload(); }));
    // The search is dropped and the keys read again before the jumps, whose range is taken from
    // count().
    view.setCriteria({});
    view.reload();
    // Scrolling: each step shows a page the list has not read yet, anywhere.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anywhere(0, view.count() - 1);
    std::vector<double> steps;
    for (int i = 0; i < 300; ++i) {
        const int first = anywhere(random);
        QElapsedTimer t;
        t.start();
        // A screen near the end is cut short: with 1,000,000 rows, a jump to 999,990 reads 10.
        for (int r = first; r < std::min(view.count(), first + 30); ++r)
            (void)view.row(r);
        steps.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(steps.begin(), steps.end());
    std::printf("scroll to an unread screen of 30 rows: median %.2f ms, slowest %.2f ms (300 jumps)\n",
                steps[steps.size() / 2], steps.back());
    return 0;
}
