// Times the charts of the statistics window over a cellar of 10,000 cards and
// a journal of a million movements: each chart's figures as the data layer
// computes them, for the whole cellar and for one group, and the window
// drawing the chart anew when it is chosen (figures and drawing). Median of
// five runs after one untimed run. The target is under a second per chart.
//
//   bench_charts [journal rows]     (default 1000000)
#include "CellarGenerator.h"
#include "Measure.h"

#include "context/CellarContext.h"
#include "data/CellarStatistics.h"
#include "data/DataDirectorySetup.h"
#include "db/Query.h"
#include "statistics/StatisticheForm.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

double median(const std::function<void()>& work)
{
    work();
    bench::Figures figures;
    for (int i = 0; i < 5; ++i)
        figures.add(bench::timed(work));
    return figures.median();
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    const QString database = dir.filePath("enocell.mdb");
    generateRealisticCards(database, 10000, 20261221u);
    generateJournal(database, rows, 20110311u);

    CellarContext context;
    context.setDataDir(dir.path() + '/');
    context.database().setFileName(database);
    context.database().open();

    db::Query commonest(context.database());
    commonest.setSql(R"(SELECT "Gruppo" FROM "Schede" GROUP BY "Gruppo" ORDER BY count(*) DESC LIMIT 1)");
    commonest.open();
    data::CardSelection group;
    group.gruppo = commonest.text(0, 0);
    db::Query journalRows(context.database());
    journalRows.setSql(R"(SELECT count(*) FROM "Giornale")");
    journalRows.open();

    const QDate today = lastJournalDay();
    const data::CellarStatistics statistics(context.database());
    using Figures = std::function<data::ChartFigures(const data::CardSelection&)>;
    const std::pair<const char*, Figures> charts[] = {
        {"stock value by group", [&](const data::CardSelection& s) { return statistics.stockValueByGroup(s); }},
        {"bottles by region", [&](const data::CardSelection& s) { return statistics.bottlesByRegion(s); }},
        {"bottles by type", [&](const data::CardSelection& s) { return statistics.bottlesByType(s); }},
        {"loads and unloads per month",
         [&](const data::CardSelection& s) { return statistics.movementsPerMonth(s, today); }},
        {"value over time", [&](const data::CardSelection& s) { return statistics.valueOverTime(s, today); }},
        {"wines due per year", [&](const data::CardSelection& s) { return statistics.winesDuePerYear(s); }},
    };

    TfrmStatistiche form(context);
    form.show();
    std::printf("10,000 cards, %lld journal rows; group \"%s\"\n", journalRows.value(0, 0).toLongLong(),
                qPrintable(group.gruppo));
    std::printf("  %-30s %14s %14s %14s\n", "chart", "whole cellar", "one group", "window draw");
    int index = 0;
    for (const auto& [name, figures] : charts) {
        const Figures compute = figures;
        const double whole = median([&] { compute({}); });
        const double narrowed = median([&] { compute(group); });
        const int chart = index++;
        // Chosen in the window: the figures read and the chart drawn.
        bench::Figures draws;
        for (int run = 0; run < 6; ++run) {
            form.selGrafico->setCurrentIndex(chart == 0 ? 1 : 0);
            app.processEvents();
            const double ms = bench::timed([&] {
                form.selGrafico->setCurrentIndex(chart);
                app.processEvents();
            });
            if (run > 0)
                draws.add(ms);
        }
        const double drawn = draws.median();
        std::printf("  %-30s %11.1f ms %11.1f ms %11.1f ms\n", name, whole, narrowed, drawn);
    }
    return 0;
}
