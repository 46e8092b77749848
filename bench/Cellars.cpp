#include "CellarGenerator.h"
#include "Measure.h"
#include "Scenarios.h"

#include "data/DataDirectorySetup.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

void copyOver(const QString& from, const QString& to)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(suffix));
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        std::exit(2);
    }
}

}

Cellar generateCellar(const QString& workDir, int cards, int journalRows)
{
    Cellar cellar{cards, journalRows, QStringLiteral("%1/cellar-%2-%3.mdb").arg(workDir).arg(cards).arg(journalRows)};
    const QString dir = QStringLiteral("%1/generating").arg(workDir);
    QDir(dir).removeRecursively();
    DataDirectorySetup().make(dir, false);
    const QString database = dir + QStringLiteral("/enocell.mdb");
    const double ms = timed([&] {
        generateCards(database, cards, 20260314u);
        generateJournal(database, journalRows, 20110311u);
    });
    copyOver(database, cellar.database);
    QDir(dir).removeRecursively();
    std::printf("Generated %s in %.0f ms\n", qPrintable(cellar.size()), ms);
    std::fflush(stdout);
    return cellar;
}

QString freshDataDir(const Cellar& cellar, const QString& workDir, const QString& name)
{
    const QString dir = workDir + QLatin1Char('/') + name;
    QDir(dir).removeRecursively();
    DataDirectorySetup().make(dir, false);
    restoreDatabase(cellar, dir);
    return dir;
}

void restoreDatabase(const Cellar& cellar, const QString& dataDir)
{
    copyOver(cellar.database, dataDir + QStringLiteral("/enocell.mdb"));
}

}
