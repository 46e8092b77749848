// Times the read of every card that the program does when its main window
// first waits for the user (the card table's holdAllRows), on generated
// realistic cellars, with the card table set up as the program sets it: the
// order read when the table opens, then the rows and their search texts.
//
//   bench_idle_read [cards ...]     (default 100000 300000)
#include "CellarGenerator.h"
#include "Measure.h"

#include "data/CellarTables.h"
#include "data/DataDirectorySetup.h"
#include "db/Table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr int kSliceMs = 25; // as the program reads them

void benchCellar(int cards)
{
    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    const QString database = dir.filePath(QStringLiteral("enocell.mdb"));
    const double made = bench::timed([&] { generateRealisticCards(database, cards, 20261221u); });
    std::printf("%d cards (generated in %.0f ms)\n", cards, made);
    std::vector<double> opening, holding, viewing, slicedTotal, longestSlice;
    for (int run = 0; run < kRuns; ++run) {
        data::CellarTables cellar;
        cellar.database().setFileName(database);
        cellar.database().open();
        opening.push_back(bench::timed([&] { cellar.cards().open(); }));
        holding.push_back(bench::timed([&] { cellar.cards().holdAllRows(); }));
        // What the load window does as it first opens on the rows held: a
        // view of its own, filtered, its texts at hand.
        db::Table view(cellar.cards());
        viewing.push_back(bench::timed([&] {
            view.open();
            view.setFiltered(true);
            view.prepareRowTexts();
        }));
    }
    for (int run = 0; run < kRuns; ++run) {
        // As the program reads them at its first idle: slices of the time
        // given, the events served in between.
        data::CellarTables cellar;
        cellar.database().setFileName(database);
        cellar.database().open();
        cellar.cards().open();
        double total = 0, longest = 0;
        bool done = false;
        while (!done) {
            const double ms = bench::timed([&] { done = cellar.cards().holdRowsAhead(kSliceMs); });
            total += ms;
            longest = std::max(longest, ms);
        }
        slicedTotal.push_back(total);
        longestSlice.push_back(longest);
    }
    for (auto* figures : {&opening, &holding, &viewing, &slicedTotal, &longestSlice})
        std::sort(figures->begin(), figures->end());
    std::printf("  open (the order of the IDs): median %.1f ms\n", opening[kRuns / 2]);
    std::printf("  every card read and held at once, with its search text: median %.1f ms, longest %.1f ms\n",
                holding[kRuns / 2], holding.back());
    std::printf("  a second view opened over them, filtered: median %.1f ms\n", viewing[kRuns / 2]);
    std::printf("  the same in slices of %d ms: median %.1f ms in all, the longest slice %.1f ms at most\n", kSliceMs,
                slicedTotal[kRuns / 2], longestSlice.back());
    std::fflush(stdout);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 300000};
    for (int cards : sizes)
        benchCellar(cards);
    return 0;
}
