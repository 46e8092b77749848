// enocell-setup DIR [--demo]: makes a data directory from the shipped one.
// enocell-setup --import OLD.mdb DIR: makes it from the Windows program's Access database.
#include "data/AccessImport.h"
#include "data/DataDirectorySetup.h"
#include "core/TranslationTable.h"
#include "core/Errors.h"
#include "data/CatalogueConversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: enocell-setup DIR [--demo]\n"
                         "       enocell-setup --import OLD.mdb DIR\n"
                         "Makes the data directory DIR (created when missing) with an empty cellar,\n"
                         "or with a demo cellar when --demo is given, or with the cellar of the\n"
                         "Windows program's Access database OLD.mdb, which is left untouched.\n");
    return 2;
}

void printImported(const AccessImport::Result& result, const CatalogueConversion& catalogue, const QString& dir)
{
    for (const auto& [table, rows] : result.rowsPerTable)
        std::printf("%s: %lld rows\n", qPrintable(table), static_cast<long long>(rows));
    if (!result.ignored.isEmpty())
        std::printf("Not used: %s\n", qPrintable(result.ignored.join(QStringLiteral(", "))));
    // In the language the new data directory starts in.
    TranslationTable language;
    try {
        language.load(QDir(dir).filePath(QStringLiteral("language.ini")));
    } catch (const AppError&) {
    }
    for (const QString& line : catalogue.summary([&language](const QString& text) { return language.translate(text); }))
        std::printf("%s\n", qPrintable(line));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool import = args.removeAll(QStringLiteral("--import")) > 0;
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    const int expected = import ? 2 : 1;
    if (args.size() != expected || (import && demo))
        return usage();
    for (const QString& a : std::as_const(args))
        if (a.startsWith(QLatin1Char('-')))
            return usage();
    const QString dir = args.last();
    try {
        if (import) {
            AccessImport importer;
            CatalogueConversion catalogue;
            importer.setCatalogueStep(&catalogue);
            printImported(importer.makeDataDirectory(args.first(), dir), catalogue, dir);
        } else
            DataDirectorySetup().make(dir, demo);
    } catch (const AppError& e) {
        std::fprintf(stderr, "enocell-setup: %s\n", e.what());
        return 1;
    }
    std::printf("Data directory ready: %s\n", qPrintable(dir));
    return 0;
}
