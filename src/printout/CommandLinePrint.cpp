/*
 * Makes one printout from the command line. printFromCommandLine reads the arguments into a
 * Request, and PrintCommand carries it out: it opens the cellar, chooses the catalogue entry,
 * narrows its rows, loads the template, prepares the pages and writes them in the format asked
 * for. The entry has to be chosen early, because it decides whether card criteria or journal days
 * apply. Options that cannot be read end the command before the cellar is touched; an AppError
 * that leaves run is printed through the cellar's translations.
 */
#include "printout/CommandLinePrint.h"

#include "core/Errors.h"
#include "core/LanguageLocale.h"
#include "core/ShippedLanguage.h"
#include "data/CellarTables.h"
#include "data/DataDirectorySetup.h"
#include "data/SchemaUpgrade.h"
#include "db/DateValue.h"
#include "printout/CataloguePrintout.h"
#include "printout/SelectionText.h"
#include "report/Outputs.h"
#include "report/Report.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

namespace printout {

namespace {

enum class Output { Pdf, Rtf, Text };

// What the options said, not yet checked against a cellar. An unset optional means the option was
// absent, so the printout's own order or days hold. The two option lists keep the flags as typed,
// such as --group; run uses them to refuse flags that do not suit the kind of printout and to name
// them in the message.
struct Request {
    QString name;
    QString dir;
    Output output = Output::Pdf;
    QString file;
    data::CardSelection cards;
    QStringList cardOptions; // the card criteria given, for a message
    std::optional<QString> order;
    std::optional<QDate> from, to;
    QStringList journalOptions;
};

// Returns the exit status for unreadable options, so that the caller can print this text and
// finish in one statement.
int usage()
{
    std::fprintf(stderr, "usage: enocell-setup --print NAME DIR (--pdf FILE | --rtf FILE | --text FILE)\n"
                         "           [--group G] [--type T] [--producer P] [--supplier S] [--wine-list]\n"
                         "           [--order ORDER] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n");
    return 2;
}

// The options as given; false when they cannot be read, with the reason.
bool parse(const QStringList& args, Request& request, QString& fault)
{
    // Arguments that are not options, in the order given: the printout's name, then the data
    // directory.
    QStringList plain;
    int outputs = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Takes the next argument as the option's value and moves the loop's index past it, so the
        // loop does not read it again as an option. When nothing follows, it sets the fault and
        // leaves the index alone.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                fault = a + QStringLiteral(" needs a value");
                return std::nullopt;
            }
            return args.at(++i);
        };
        // Stores the value and notes the flag in the given list, but only when there was a value
        // to read.
        const auto text = [&](QString& into, QStringList& given) {
            const std::optional<QString> v = value();
            if (v) {
                into = *v;
                given << a;
            }
            return bool(v);
        };
        // Besides a missing value it refuses a day that does not exist: 2026-02-30 parses to an
        // invalid QDate, which sets the fault and makes parse return false.
        const auto date = [&](std::optional<QDate>& into) {
            const std::optional<QString> v = value();
            if (!v)
                return false;
            into = QDate::fromString(*v, Qt::ISODate);
            request.journalOptions << a;
            if (!into->isValid())
                fault = a + QStringLiteral(" takes a date such as 2026-12-31, not \"") + *v + QLatin1Char('"');
            return into->isValid();
        };
        bool ok = true;
        // Skipped wherever it stands, as isPrintCommand finds it at any position.
        if (a == QLatin1String("--print"))
            continue;
        if (a == QLatin1String("--pdf") || a == QLatin1String("--rtf") || a == QLatin1String("--text")) {
            // Only counted here. A second output is refused after the loop, where the count shows
            // it.
            ++outputs;
            request.output = a == QLatin1String("--pdf")   ? Output::Pdf
                             : a == QLatin1String("--rtf") ? Output::Rtf
                                                           : Output::Text;
            // The file is no card criterion, so its flag goes into a list that is thrown away.
            QStringList ignored;
            ok = text(request.file, ignored);
        } else if (a == QLatin1String("--group"))
            ok = text(request.cards.gruppo, request.cardOptions);
        else if (a == QLatin1String("--type"))
            ok = text(request.cards.tipologia, request.cardOptions);
        else if (a == QLatin1String("--producer"))
            ok = text(request.cards.produttore, request.cardOptions);
        else if (a == QLatin1String("--supplier"))
            ok = text(request.cards.fornitore, request.cardOptions);
        else if (a == QLatin1String("--wine-list")) {
            request.cards.onlyWineList = true;
            request.cardOptions << a;
        } else if (a == QLatin1String("--order")) {
            // text fills a plain string, so the order passes through one on its way to the
            // optional. Its flag is kept out of the card criteria.
            QString order;
            QStringList given;
            ok = text(order, given);
            request.order = order;
        } else if (a == QLatin1String("--from"))
            ok = date(request.from);
        else if (a == QLatin1String("--to"))
            ok = date(request.to);
        else if (a.startsWith(QLatin1String("--"))) {
            // Reached only after the known options have been tried. An argument with a single dash
            // does not come here but counts as plain.
            fault = QStringLiteral("unknown option ") + a;
            ok = false;
        } else
            plain << a;
        if (!ok)
            return false;
    }
    // With --pdf and --rtf together outputs is 2 and the first message applies. No output at all,
    // or more or fewer than two plain arguments, gives the second.
    if (plain.size() != 2 || outputs != 1) {
        fault = outputs > 1 ? QStringLiteral("give one of --pdf, --rtf and --text")
                            : QStringLiteral("give the printout, the data directory and the file to write");
        return false;
    }
    request.name = plain.at(0);
    request.dir = plain.at(1);
    return true;
}

// A caption as a person types it: no accelerator, any case, no blanks around.
QString comparable(QString caption) { return caption.remove(QLatin1Char('&')).trimmed().toCaseFolded(); }

QString namesOf(const QStringList& names) { return names.join(QStringLiteral(", ")); }

// Carries out one request. It keeps a reference to the Request, which must therefore outlive it.
class PrintCommand {
public:
    explicit PrintCommand(const Request& request) : m_request(request) {}

    // The pages of the printout, written to the file.
    int run()
    {
        openCellar();
        CataloguePrintout printout(m_cellar, m_report);
        printout.choose(entryId(printout));
        const CatalogueEntry& entry = printout.entry();
        // Whether the entry prints the journal is known only once it is chosen, so the options are
        // checked against it here, before any rows are narrowed.
        if (entry.journal && !m_request.cardOptions.isEmpty())
            throw AppError(UserText("[ERR_CLI_SOLO_SCHEDE]", "%1 chooses wine cards, and \"%2\" prints the journal",
                                    {namesOf(m_request.cardOptions), entry.name}));
        if (!entry.journal && !m_request.journalOptions.isEmpty())
            throw AppError(UserText("[ERR_CLI_SOLO_GIORNALE]",
                                    "%1 chooses days of the journal, and \"%2\" prints wine cards",
                                    {namesOf(m_request.journalOptions), entry.name}));
        QString line;
        if (entry.journal) {
            // The days the selection window offers, as far as they are not given.
            data::DateRange days = printout.journalSpan();
            // Each date given replaces only its own end of the span: with --from 2026-03-01 alone,
            // the printout runs from that day to the span's last one.
            if (m_request.from)
                days.from = db::toDays(*m_request.from);
            if (m_request.to)
                days.to = db::toDays(*m_request.to);
            printout.selectJournalDays(days);
            line = describeJournalDays(days, translate());
        } else {
            printout.orderCards(sortOrder(printout));
            printout.selectCards(m_request.cards);
            line = describeCardSelection(m_request.cards, translate());
        }
        printout.loadTemplate();
        report::PreparedReport pages;
        // The callback fills pages, which the writing and the page count below depend on.
        printout.prepareNarrowed(line, [&] { pages = m_report.prepare(); });
        write(pages);
        // The placeholders go by position in the list, not by order in the text: the name is
        // listed third and shown second.
        std::printf("%s\n", qPrintable(m_cellar.traduci(UserText("[CLI_SCRITTO]", "%1: \"%3\", pages: %2",
                                                                 {QDir::toNativeSeparators(m_request.file),
                                                                  QString::number(pages.pageCount()), entry.name}))));
        return 0;
    }

    QString message(const AppError& error) const { return m_cellar.traduci(error.text()); }

private:
    // The function returned holds this object's address, so it may be used only while the command
    // exists.
    std::function<QString(const QString&)> translate() const
    {
        return [this](const QString& text) { return m_cellar.traduci(text); };
    }

    // Brings the cellar to the state the printout needs: directory, translations, locale,
    // database, then tables. Each step relies on those before it.
    void openCellar()
    {
        const QString dir = QFileInfo(m_request.dir).absoluteFilePath();
        // Either file is enough to count as a cellar: the database itself, or the server file that
        // stands in its place.
        const QString database = QDir(dir).filePath(QStringLiteral("enocell.mdb"));
        if (!QFileInfo(dir).isDir()
            || (!QFileInfo::exists(database) && !QFileInfo::exists(db::Database::serverFileFor(database))))
            throw AppError(UserText("[ERR_CLI_NESSUNA_CANTINA]",
                                    "%1 holds no cellar: it has neither enocell.mdb nor enocell.server",
                                    {QDir::toNativeSeparators(dir)}));
        // The data directory is the current one, as for the program: the
        // templates the catalogue names are looked for there.
        m_file = QFileInfo(m_request.file).absoluteFilePath();
        // Comes after dir and m_file have been made absolute, since it changes what a relative
        // path means. An output given as out.pdf still lands in the directory the command was
        // started from, not in the cellar's.
        QDir::setCurrent(dir);
        m_cellar.setDataDir(dir + QLatin1Char('/'));
        try {
            m_cellar.translationTable().load(QStringLiteral("language.ini"));
        } catch (const AppError&) {
            // Without its language file the cellar is printed in English.
        }
        fillFromShippedLanguage(m_cellar.translationTable(),
                                DataDirectorySetup::shippedDataDirectory() + QStringLiteral("/lang"));
        // Reads the translation table, so it follows both steps that fill it.
        useLanguageLocale(m_cellar.translationTable());
        m_cellar.database().setFileName(database);
        m_cellar.database().open();
        // The upgrade needs the open database, and the tables are opened only once it is done.
        data::upgradeCellar(m_cellar.database());
        m_cellar.settings().open();
        m_cellar.cards().open();
        m_cellar.journal().open();
    }

    // Finds the printout by ID when the name is a number, otherwise by its caption, and failing
    // both by the caption as stored. Captions are compared through comparable, so "&Schede" in the
    // catalogue matches "schede" as typed. The first match wins.
    int entryId(CataloguePrintout& printout)
    {
        const QList<CatalogueEntry> entries = printout.entries();
        bool number = false;
        const int id = m_request.name.trimmed().toInt(&number);
        QStringList names;
        for (const CatalogueEntry& e : entries) {
            if (number ? e.id == id : comparable(e.name) == comparable(m_request.name))
                return e.id;
            // Gathered along the way for the message at the end, each caption with its ID, so that
            // the user sees both forms that can be typed.
            names << QStringLiteral("%1 (%2)").arg(QString(e.name).remove(QLatin1Char('&'))).arg(e.id);
        }
        // The caption as stored, before its translation.
        for (m_cellar.prints().first(); !m_cellar.prints().eof(); m_cellar.prints().next())
            if (comparable(m_cellar.prints().field("Stampa").asString()) == comparable(m_request.name))
                return int(m_cellar.prints().field("ID").asInteger());
        throw AppError(UserText("[ERR_CLI_STAMPA_SCONOSCIUTA]",
                                "The print catalogue has no printout \"%1\"; it has: %2",
                                {m_request.name, namesOf(names)}));
    }

    // Picks the order from --order, by ID or name, or else the printout's own. A locked order is
    // held as a position in the list, not as an ID.
    const SortOrder& sortOrder(const CataloguePrintout& printout) const
    {
        const QList<SortOrder>& orders = printout.sortOrders();
        const std::optional<int> locked = printout.lockedSortPosition();
        if (!m_request.order) {
            // Checked first because position 0 does not exist in an empty list.
            if (orders.isEmpty())
                throw AppError(UserText("[ERR_CLI_NESSUN_ORDINE]", "The cellar has no sort orders"));
            return orders.at(locked.value_or(0));
        }
        bool number = false;
        const qint64 id = m_request.order->trimmed().toLongLong(&number);
        QStringList names;
        for (int position = 0; position < orders.size(); ++position) {
            const SortOrder& order = orders.at(position);
            names << order.name;
            if (number ? order.id == id : comparable(order.name) == comparable(*m_request.order)) {
                // Naming the locked order itself is accepted: with position 2 locked, the third
                // order passes and the others are refused.
                if (locked && *locked != position)
                    throw AppError(
                        UserText("[ERR_CLI_ORDINE_FISSO]",
                                 "The printout \"%1\" always takes the sort order \"%2\": --order cannot change it",
                                 {printout.entry().name, orders.at(*locked).name}));
                return order;
            }
        }
        throw AppError(UserText("[ERR_CLI_ORDINE_SCONOSCIUTO]", "There is no sort order \"%1\"; there are: %2",
                                {*m_request.order, namesOf(names)}));
    }

    // Writes to m_file rather than to the path in the request, because the current directory has
    // moved to the cellar's since the command started.
    void write(const report::PreparedReport& pages) const
    {
        switch (m_request.output) {
        case Output::Pdf: report::writePdf(pages, m_file); break;
        case Output::Rtf: report::writeRtf(pages, m_file); break;
        case Output::Text: report::writeText(pages, m_file); break;
        }
    }

    const Request& m_request;
    // The absolute output path, set by openCellar and empty until then.
    QString m_file;
    // Declared before the report, so it is destroyed after it. Adapters that setUpReport hangs on
    // a report read these tables and must not outlive them.
    data::CellarTables m_cellar;
    report::Report m_report;
};

}

// Works on the raw arguments, so it can be asked before an application object exists. The match is
// exact, and the program's own name is passed over.
bool isPrintCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--print") == 0)
            return true;
    return false;
}

int printFromCommandLine(int argc, char** argv)
{
    // The command says what happened in its own words; the toolkit's notes
    // about the session it runs without would only clutter a scheduled job's mail.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Fonts and pages need the toolkit's graphics, and no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after the platform variable is set, because the constructor is what reads it.
    QGuiApplication app(argc, argv);
    Request request;
    QString fault;
    // The first argument is the program's name and would otherwise count as a plain one.
    if (!parse(app.arguments().mid(1), request, fault)) {
        std::fprintf(stderr, "enocell-setup: %s\n", qPrintable(fault));
        return usage();
    }
    // Stands outside the try block so that the handler can still use the cellar's translations, as
    // far as they were loaded when the error came.
    PrintCommand command(request);
    try {
        return command.run();
    } catch (const AppError& e) {
        std::fprintf(stderr, "enocell-setup: %s\n", qPrintable(command.message(e)));
        return 1;
    }
}

}
