// The benchmark at cellar scale: every operation a user with a large cellar
// and years of journal waits for, timed in the program beside the bare SQLite
// baseline doing the same work in the same run, written as a table.
//
//   bench_cellar [--markdown FILE] [--quick] [--only N,N...] [--cards N,N...]
//                [--cellars DIR] [--keep] [--server]
//
// --quick runs on a tenth of the sizes, to try the benchmark itself out;
// --only runs the operations of those numbers alone, for profiling one;
// --cards runs them on the realistic cellars of those numbers of cards alone
// ("old" names the first generator's);
// --cellars keeps the generated cellars in DIR and takes them from there
// when they are already made (generating them takes longer than most runs;
// empty DIR after changing a generator);
// --keep leaves the generated cellars and data directories behind;
// --server runs the operations of 1 to 5 on a PostgreSQL server too, beside
// the embedded engine (a few minutes more: its own section of the table);
// "--only S" runs that comparison alone.
#include "Scenarios.h"
#include "ServerCellars.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--peak-memory"))
        return bench::peakMemoryChild(args.at(2), args.at(3));
    if (args.size() == 3 && args.at(1) == QLatin1String("--bare-start"))
        return bench::bareStartChild(args.at(2));
    const qsizetype markdownAt = args.indexOf(QStringLiteral("--markdown"));
    const QString markdown = markdownAt > 0 ? args.value(markdownAt + 1) : QString();
    const int scale = args.contains(QStringLiteral("--quick")) ? 10 : 1;
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QStringList only = onlyAt > 0 ? args.value(onlyAt + 1).split(QLatin1Char(',')) : QStringList();
    auto wanted = [&only](const char* item) { return only.isEmpty() || only.contains(QLatin1String(item)); };
    const qsizetype cardsAt = args.indexOf(QStringLiteral("--cards"));
    const QStringList sizes = cardsAt > 0 ? args.value(cardsAt + 1).split(QLatin1Char(',')) : QStringList();
    const qsizetype cellarsAt = args.indexOf(QStringLiteral("--cellars"));
    const QString cellars = cellarsAt > 0 ? QDir(args.value(cellarsAt + 1)).absolutePath() : QString();

    const QString startedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QElapsedTimer total;
    total.start();
    QTemporaryDir work;
    if (args.contains(QStringLiteral("--keep"))) {
        work.setAutoRemove(false);
        std::printf("Working in %s\n", qPrintable(work.path()));
    }
    const QString dir = work.path();
    Results results;

    using bench::Cellar;
    // The realistic cellars at three sizes, each with a journal of a million
    // rows; the first generator's repetitive cellar kept for comparison with
    // the figures taken on it before.
    const QString store = cellars.isEmpty() ? dir : cellars;
    const Cellar small = bench::generateCellar(store, 10000 / scale, 1000000 / scale, true, results);
    const Cellar large = bench::generateCellar(store, 100000 / scale, 1000000 / scale, true, results);
    const Cellar huge = bench::generateCellar(store, 300000 / scale, 1000000 / scale, true, results);
    const Cellar old = bench::generateCellar(store, 100000 / scale, 100000 / scale, false, results);
    auto on = [&sizes](std::initializer_list<const Cellar*> all) {
        std::vector<const Cellar*> chosen;
        for (const Cellar* c : all)
            if (sizes.isEmpty() || sizes.contains(c->realistic ? QString::number(c->cards) : QStringLiteral("old")))
                chosen.push_back(c);
        return chosen;
    };
    const QString enocell = QCoreApplication::applicationDirPath() + QStringLiteral("/../enocell");

    if (wanted("1")) {
        std::printf("\n1. Start-up\n");
        for (const Cellar* c : on({&small, &large, &huge}))
            bench::benchWholeStart(*c, dir, enocell, QCoreApplication::applicationFilePath(), 3, results);
        for (const Cellar* c : on({&small, &large, &huge, &old}))
            bench::benchStartup(*c, dir, 3, results);
    }
    if (wanted("2") || wanted("3")) {
        for (const Cellar* c : on({&large, &huge, &old})) {
            std::printf("\n2, 3. Search passes and re-sorting, %s\n", qPrintable(c->size()));
            bench::benchSearchAndSort(*c, dir, wanted("2"), wanted("3"), results);
            if (wanted("2")) {
                std::printf("\n2. Keystrokes in the movement search, %s\n", qPrintable(c->size()));
                bench::benchMovementKeystrokes(*c, dir, results);
            }
        }
    }
    if (wanted("4")) {
        for (const Cellar* c : on({&large, &huge})) {
            std::printf("\n4. One movement, %s\n", qPrintable(c->size()));
            bench::benchMovement(*c, dir, results);
        }
    }
    if (wanted("5")) {
        std::printf("\n5. Journal purge\n");
        bench::benchPurge(small, dir, 3, results);
    }
    if (wanted("6")) {
        for (const Cellar* c : on({&small, &large, &huge})) {
            std::printf("\n6. The card window's list page, %s\n", qPrintable(c->size()));
            bench::benchListPage(*c, dir, results);
        }
    }
    if (wanted("7")) {
        std::printf("\n7. The inventory list\n");
        bench::benchInventory(small, dir, results);
    }
    if (wanted("8")) {
        for (const Cellar* c : on({&large, &huge})) {
            std::printf("\n8. Peak memory, %s\n", qPrintable(c->size()));
            bench::benchPeakMemory(*c, dir, QCoreApplication::applicationFilePath(), results);
        }
    }
    if (only.contains(QLatin1String("S")) || (only.isEmpty() && args.contains(QStringLiteral("--server")))) {
        std::printf("\nS. On a PostgreSQL server, beside the embedded engine\n");
        bench::ServerCellars server(results);
        for (const Cellar* c : on({&large, &huge}))
            bench::benchOnServer(*c, dir, server, 3, results);
    }
    results.addScaling(large.size(), huge.size());

    const double seconds = double(total.elapsed()) / 1000.0;
    std::printf("\nAll done in %.0f s\n", seconds);
    if (!markdown.isEmpty()) {
        QFile out(markdown);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(markdown));
            return 1;
        }
        out.write(results.markdown(startedAt, seconds).toUtf8());
        std::printf("Table written to %s\n", qPrintable(markdown));
    }
    return results.hasProblems() ? 1 : 0;
}
