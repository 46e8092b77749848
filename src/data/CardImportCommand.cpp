/*
 * Runs a card import from the command line. The options are first taken out of the argument list
 * into a command, so that what stays there is left for the caller to read, and a bad combination
 * only sets a flag for it to act on. The run then finds or makes the cellar, maps the file's
 * columns by their headers, plans the import, prints the lines refused or cut, and stores, for as
 * many attempts as the cellar keeps changing under it.
 */
#include "data/CardImportCommand.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "data/CardImportMapping.h"
#include "data/DataDirectorySetup.h"
#include "data/ImportFile.h"
#include "db/Database.h"
#include "db/DateValue.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace data {
namespace {

TranslationTable languageOf(const QString& dir, const QString& file)
{
    TranslationTable language;
    // An AppError from the load does not stop the import: the table is returned as it stands.
    try {
        language.load(QDir(dir).filePath(file));
    } catch (const AppError&) {
    }
    return language;
}

void print(const UserText& text, const UserText::Translate& translate)
{
    if (!text.isEmpty())
        std::printf("%s\n", qPrintable(text.text(translate)));
}

}

CardImportCommand CardImportCommand::takenFrom(QStringList& args)
{
    CardImportCommand command;
    command.requested = args.removeAll(QStringLiteral("--import-csv"))
                            + args.removeAll(QStringLiteral("--import-sheet"))
                        > 0;
    const bool skip = args.removeAll(QStringLiteral("--skip-existing")) > 0;
    if (skip)
        command.existing = ExistingCards::Skip;
    const bool match = args.removeAll(QStringLiteral("--match-names")) > 0;
    const bool noMatch = args.removeAll(QStringLiteral("--no-match-names")) > 0;
    // Stays unset when neither option is given, which leaves the choice to the plan. With both
    // given it holds true, but the command is marked misused below.
    if (match || noMatch)
        command.matchWithoutCode = match;
    bool dates = false;
    if (const qsizetype at = args.indexOf(QStringLiteral("--dates")); at >= 0) {
        dates = true;
        // value() gives an empty text when --dates is the last argument, where indexing would run
        // past the end.
        command.dateOrder = dateOrderNamed(args.value(at + 1));
        command.misused = command.dateOrder == DateOrder::Unknown;
        // Takes out the option and its value, or the option alone when nothing follows it: at
        // index 4 of 5 arguments, min(2, 1) removes one.
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    if (!command.requested && (skip || match || noMatch || dates))
        command.misused = true;
    command.misused = command.misused || (match && noMatch);
    return command;
}

const char* CardImportCommand::usageLines()
{
    return "       enocell-setup --import-csv FILE DIR [--skip-existing] [--dates dmy|mdy|ymd]\n"
           "                     [--match-names|--no-match-names]   (also --import-sheet)\n";
}

const char* CardImportCommand::helpText()
{
    return "--import-csv adds the cards of FILE (CSV, .xlsx or .ods; --import-sheet is the\n"
           "same) to the cellar in DIR (made first when DIR has none), its columns taken by\n"
           "their header names; a card whose code is already there is updated, or left\n"
           "alone with --skip-existing. The order of day, month and year comes from each\n"
           "column's values (else the locale), or from --dates. Rows without a code are\n"
           "found by wine name, vintage and producer when the file has no code column, or\n"
           "with --match-names.\n";
}

int CardImportCommand::run(const QString& file, const QString& dir) const
{
    // The cellar the program opens there: the file, or the server the
    // connection file names.
    const QString cellar = QDir(dir).filePath(QStringLiteral("enocell.mdb"));
    // Either file counts as a cellar already there, so a directory that only names a server is not
    // given a new local cellar.
    if (!QFile::exists(cellar) && !QFile::exists(db::Database::serverFileFor(cellar)))
        DataDirectorySetup().make(dir, false);
    const TranslationTable language = languageOf(dir, QStringLiteral("language.ini"));
    const UserText::Translate translate = [&language](const QString& text) { return language.translate(text); };
    QList<UserText::Translate> captions{translate};
    for (const QString& shipped : {QStringLiteral("english.lng"), QStringLiteral("italiano.lng")}) {
        // Shared, because the lambda outlives this turn of the loop and a std::function needs a
        // callable it can copy.
        auto table = std::make_shared<TranslationTable>(languageOf(dir, shipped));
        captions << [table](const QString& text) { return table->translate(text); };
    }
    const std::unique_ptr<RowSource> source = openImportFile(file);
    db::Database database;
    database.setFileName(cellar);
    database.open();
    CardImport import(database);
    ImportOptions options;
    options.mapping = guessCardMapping(source->header(), captionHeaderNames(captions));
    options.existing = existing;
    options.matchWithoutCode = matchWithoutCode;
    options.dateOrder = dateOrder;
    // No progress callback is passed, so nothing cancels the work and the plan holds a value.
    std::optional<CardImportPlan> plan = import.plan(*source, options);
    for (const UserText& line : plan->lines())
        print(line, translate);
    // Worked out once, before the loop, so that a repeated attempt that runs past midnight keeps
    // the same day.
    const double today = db::dayOnly(db::toDays(Clock::current().now()));
    // Another import or terminal may have changed the cellar since the count:
    // then it is counted again, said, and stored as counted now.
    while (import.store(*source, *plan, today) == CardImport::Outcome::Changed) {
        print(UserText("[CSV_CAMBIATA]", "The cellar changed since the count; counted again: %1", {plan->summary(0)}),
              translate);
    }
    database.close();
    // With 0 the summary lists no refusals, as the plan's lines were already printed above.
    print(plan->summary(0), translate);
    print(plan->reading(), translate);
    return 0;
}

}
