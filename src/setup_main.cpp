// enocell-setup DIR [--demo]: makes a data directory from the shipped one.
// enocell-setup --import OLD.mdb DIR: makes it from the Windows program's Access database.
// enocell-setup --server CONNECTION DIR [--demo]: the same with the cellar on a database server.
// enocell-setup --to-server CONNECTION FROM_DIR DIR: moves FROM_DIR's cellar onto a server.
// enocell-setup --import-csv FILE DIR [options]: adds the cards of a CSV file or a sheet to DIR's cellar.
// enocell-setup --grant-terminal ROLE DIR: lets the server's role ROLE work on DIR's cellar as a till.
// enocell-setup --print NAME DIR --pdf FILE ...: a printout of DIR's catalogue (printout/CommandLinePrint.h).
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "data/AccessImport.h"
#include "data/CardImportCommand.h"
#include "data/CatalogueConversion.h"
#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "printout/CommandLinePrint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace {

// The return value lets a caller end with `return usage()`. Here 2 stands for a wrong call and 1
// for an AppError met while working.
int usage()
{
    std::fprintf(stderr, "usage: enocell-setup DIR [--demo]\n"
                         "       enocell-setup --import OLD.mdb DIR\n"
                         "       enocell-setup --server CONNECTION DIR [--demo]\n"
                         "       enocell-setup --to-server CONNECTION FROM_DIR DIR\n"
                         "       enocell-setup --grant-terminal ROLE DIR\n"
                         "       enocell-setup --print NAME DIR (--pdf|--rtf|--text) FILE [selection]\n");
    std::fputs(data::CardImportCommand::usageLines(), stderr);
    std::fprintf(stderr, "Makes the data directory DIR (created when missing) with an empty cellar,\n"
                         "or with a demo cellar when --demo is given, or with the cellar of the\n"
                         "Windows program's Access database OLD.mdb, which is left untouched.\n"
                         "With --server the cellar is made in the empty PostgreSQL database that\n"
                         "CONNECTION names (a URI or libpq keywords, without the password: that\n"
                         "comes from ~/.pgpass or PGPASSWORD); --to-server copies the cellar of the\n"
                         "data directory FROM_DIR there, and DIR gets FROM_DIR's other files.\n"
                         "--grant-terminal lets the existing PostgreSQL role ROLE read and write the\n"
                         "cards and movements of the server cellar that DIR names, and nothing more:\n"
                         "it cannot drop, alter or empty a table (run it as the role that set it up).\n");
    // The help text goes out through fputs and not as a format, so a percent sign in it is printed
    // as it stands.
    std::fputs(data::CardImportCommand::helpText(), stderr);
    std::fputs("--print writes the printout NAME of DIR's print catalogue (its caption or\n"
               "number) as the print menu prepares it; the selection: --group, --type,\n"
               "--producer, --supplier, --wine-list, --order for card printouts, --from and\n"
               "--to (YYYY-MM-DD) for the journal.\n",
               stderr);
    return 2;
}

void printCopied(const db::CopiedRows& rows)
{
    // The cast makes the argument match %lld whatever integer type the rows are counted in.
    for (const auto& [table, count] : rows)
        std::printf("%s: %lld rows\n", qPrintable(table), static_cast<long long>(count));
}

void printImported(const AccessImport::Result& result, const CatalogueConversion& catalogue, const QString& dir)
{
    for (const auto& [table, rows] : result.rowsPerTable)
        std::printf("%s: %lld rows\n", qPrintable(table), static_cast<long long>(rows));
    if (!result.ignored.isEmpty())
        std::printf("Not used: %s\n", qPrintable(result.ignored.join(QStringLiteral(", "))));
    // In the language the new data directory starts in.
    TranslationTable language;
    // The data directory is finished by now, so a language.ini that cannot be loaded must not make
    // the import look failed: the AppError stops here and the summary is still printed.
    try {
        language.load(QDir(dir).filePath(QStringLiteral("language.ini")));
    } catch (const AppError&) {
    }
    for (const QString& line : catalogue.summary([&language](const QString& text) { return language.translate(text); }))
        std::printf("%s\n", qPrintable(line));
}

// Works on its own copy of the arguments, so the option can be dropped wherever it stands: "till
// /data --grant-terminal" leaves the role "till" and the directory "/data". A further option such
// as --demo is refused, by the count or by its leading dash.
int grantTerminal(QStringList args)
{
    args.removeAll(QStringLiteral("--grant-terminal"));
    if (args.size() != 2 || args.at(0).startsWith(QLatin1Char('-')) || args.at(1).startsWith(QLatin1Char('-')))
        return usage();
    try {
        ServerCellar(DataDirectorySetup::shippedDataDirectory()).grantTerminal(args.at(0), args.at(1));
    } catch (const AppError& e) {
        std::fprintf(stderr, "enocell-setup: %s\n", e.what());
        return 1;
    }
    std::printf("The role %s may work on the cellar of %s as a terminal\n", qPrintable(args.at(0)),
                qPrintable(args.at(1)));
    return 0;
}

}

// Takes the options out of the argument list first; what is left must be the bare arguments in
// their fixed order. For the commands handled here, the checks come before the work, so a wrong
// call ends in usage() with nothing made.
int main(int argc, char** argv)
{
    // Tested on the raw arguments before `app` exists: Qt allows one application object at a time,
    // and the print command is thus free to make its own.
    if (printout::isPrintCommand(argc, argv))
        return printout::printFromCommandLine(argc, argv);
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--grant-terminal")))
        return grantTerminal(app.arguments().mid(1));
    QStringList args = app.arguments().mid(1);
    // removeAll gives the number of entries it removed, so each line both detects its option and
    // takes it out, wherever it stood. "--server CONN DIR --demo" leaves CONN and DIR.
    const bool import = args.removeAll(QStringLiteral("--import")) > 0;
    const bool server = args.removeAll(QStringLiteral("--server")) > 0;
    const bool toServer = args.removeAll(QStringLiteral("--to-server")) > 0;
    // The CSV import takes its own options out of `args`; this has to come before the count and
    // the dash test below, which would refuse them.
    const data::CardImportCommand cardImport = data::CardImportCommand::takenFrom(args);
    const bool importCsvFile = cardImport.requested;
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    // Each of these options chooses a different way to fill the cellar, so two together, as
    // --import with --server, add up to 2 and are refused.
    if (int(import) + int(server) + int(toServer) + int(importCsvFile) > 1 || cardImport.misused)
        return usage();
    // A plain DIR is one argument, --to-server needs three (connection, source, target) and the
    // others two. --demo goes only with the plain form and --server, the two that start from an
    // empty cellar.
    const int expected = import || server || importCsvFile ? 2 : toServer ? 3 : 1;
    if (args.size() != expected || ((import || toServer || importCsvFile) && demo))
        return usage();
    // A dash left over is an unknown option. Without this test a mistyped "--dmeo" alone would
    // pass the count and become the name of the new directory. A directory whose name does start
    // with a dash can be given as "./-name".
    for (const QString& a : std::as_const(args))
        if (a.startsWith(QLatin1Char('-')))
            return usage();
    const QString dir = args.last();
    try {
        // The CSV import returns its own exit code and skips the closing "ready" line; inside the
        // try, its AppError is still reported like the others.
        if (importCsvFile)
            return cardImport.run(args.first(), dir);
        const ServerCellar onServer(DataDirectorySetup::shippedDataDirectory());
        if (server)
            printCopied(onServer.make(args.at(0), dir, demo));
        else if (toServer)
            printCopied(onServer.moveOver(args.at(0), args.at(1), dir));
        else if (import) {
            // The import is handed a pointer to `catalogue`, so the step must be set before
            // makeDataDirectory and live until that returns; printImported then reads the summary
            // from the same object.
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
