// The start-up's backup of a server cellar, alone: a generated cellar moved
// onto a private server, then copied back into an embedded file as the start
// does it, several times, beside a plain file copy of the embedded cellar.
//
//   bench_server_backup CELLAR.mdb [runs]
#include "Measure.h"
#include "PgCluster.h"

#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "db/Database.h"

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
    const int runs = args.value(2, QStringLiteral("3")).toInt();
    QTemporaryDir work;
    const QString from = work.filePath(QStringLiteral("from"));
    QDir().mkpath(from);
    DataDirectorySetup().copyShippedFiles(from);
    QFile::copy(args.at(1), from + QStringLiteral("/enocell.mdb"));
    PgCluster cluster(PgCluster::Writes::Durable);
    const QString connection = cluster.copyDatabase(QStringLiteral("template0"), QStringLiteral("cellar"));
    const ServerCellar server(DataDirectorySetup::shippedDataDirectory());
    const QString dir = work.filePath(QStringLiteral("server"));
    const double load = bench::timed([&] { server.moveOver(connection, from, dir); });
    std::printf("moved onto the server in %.0f ms\n", load);
    const QString serverFile = db::Database::serverFileFor(dir + QStringLiteral("/enocell.mdb"));
    const QString backup = dir + QStringLiteral("/enocell_backup.mdb");
    bench::Figures copies, backups;
    for (int i = 0; i <= runs; ++i) {
        const bench::Cost b = bench::measured([&] { server.backUp(serverFile, backup); });
        const bench::Cost c = bench::measured([&] {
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
    return 0;
}
