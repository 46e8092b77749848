// Two steps of a server cellar alone, for profiling them: the start-up's
// backup (a generated cellar moved onto a private server, then copied back
// into an embedded file as the start does it) beside a plain file copy of the
// embedded cellar; and movements on the bare tables on each engine.
//
//   bench_server_backup CELLAR.mdb [runs]
#include "Measure.h"
#include "PgCluster.h"

#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "movements/StockMovement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_server_backup CELLAR.mdb [runs]\n");
        return 2;
    }
    // Text that is no number gives 0, and the loop below then makes only its uncounted pass.
    const int runs = args.value(2, QStringLiteral("3")).toInt();
    QTemporaryDir work;
    const QString from = work.filePath(QStringLiteral("from"));
    QDir().mkpath(from);
    DataDirectorySetup().copyShippedFiles(from);
    QFile::copy(args.at(1), from + QStringLiteral("/enocell.mdb"));
    // Commits here wait for the disk, so the move and the movements pay what a real server's
    // would; an Unsynced cluster would look faster than it should.
    PgCluster cluster(PgCluster::Writes::Durable);
    const QString connection = cluster.copyDatabase(QStringLiteral("template0"), QStringLiteral("cellar"));
    const ServerCellar server(DataDirectorySetup::shippedDataDirectory());
    const QString dir = work.filePath(QStringLiteral("server"));
    const double load = bench::timed([&] { server.moveOver(connection, from, dir); });
    std::printf("moved onto the server in %.0f ms\n", load);
    const QString serverFile = db::Database::serverFileFor(dir + QStringLiteral("/enocell.mdb"));
    const QString backup = dir + QStringLiteral("/enocell_backup.mdb");
    bench::Figures copies, backups;
    // One pass more than asked, because pass 0 only warms the caches and is not added: with 3
    // runs, four passes are made and three counted.
    for (int i = 0; i <= runs; ++i) {
        const bench::Cost b = bench::measured([&] { server.backUp(serverFile, backup); });
        const bench::Cost c = bench::measured([&] {
            // QFile::copy does not overwrite, so without this every pass after the first would
            // fail at once and time nothing.
            QFile::remove(work.filePath(QStringLiteral("copy.mdb")));
            QFile::copy(from + QStringLiteral("/enocell.mdb"), work.filePath(QStringLiteral("copy.mdb")));
        });
        if (i > 0) {
            backups.add(b);
            copies.add(c);
        }
    }
    backups.print("backup of the server cellar into an embedded file");
    copies.print("file copy of the embedded cellar");
    // The same movements on both folders, the embedded cellar first; onServer() picks the caption
    // from the engine actually opened.
    for (const QString& side : {from, dir}) {
        db::Database database;
        database.setFileName(side + QStringLiteral("/enocell.mdb"));
        database.open();
        db::Table cards(database, QStringLiteral("Schede")), journal(database, QStringLiteral("Giornale"));
        cards.setSortedBy({QStringLiteral("Descrizione")});
        journal.setSortedBy({QStringLiteral("Data")});
        cards.open();
        journal.open();
        // All the movements are recorded with the table on this one card, the first by
        // description.
        cards.first();
        int turn = 0;
        // Movements are short beside a backup, so there are twenty for each run: 3 runs ask for
        // 60.
        const bench::Figures moves = bench::repeated(runs * 20, [&] {
            StockMovement m;
            // Turn 0 loads, turn 1 unloads, and so on: each unload of one follows a load of one,
            // so the quantities do not pile up in one direction over the series.
            m.kind = turn++ % 2 == 0 ? StockMovement::Kind::Load : StockMovement::Kind::Unload;
            m.quantity = 1;
            // A fixed day, so that the journal rows do not depend on when the benchmark is run.
            m.day = db::toDays(QDate(2026, 3, 14));
            m.record(cards, journal);
        });
        moves.print(database.onServer() ? "movement on the server" : "movement on the file");
    }
    return 0;
}
