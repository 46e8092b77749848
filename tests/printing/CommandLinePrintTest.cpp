/*
 * Runs the setup program's --print command and compares its output with the same printout made
 * through the program's windows. One seeded data directory feeds both routes: the window route
 * captures the previewed report and writes it as a PDF, the command writes a second PDF in its own
 * process, and pdftotext turns both into text for the comparison. A second test passes requests
 * that must fail and checks the exit status, the message and that no output file appears.
 */
#include "PrintTesting.h"
#include "TestFont.h"
#include "TestMain.h"

#include "db/DateValue.h"
#include "report/Outputs.h"
#include "report/TextMeasure.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

using namespace printing_test;

namespace {

// A small cellar that every shipped printout has something to say about.
void seed(TempDataDir& dir)
{
    // Barolo meets the selection of each card case below: its stock of 2 is under its reorder
    // level of 6, its group is Rossi and it is on the list. Chianti is short too, 0 against 3, but
    // is off the list.
    const struct {
        const char *code, *name, *group, *type, *producer;
        int stock, reorder;
        bool onList;
        const char* due;
    } cards[] = {
        {"A1", "Barolo", "Rossi", "Rosso fermo", "Conterno", 2, 6, true, "2026-11-30"},
        {"B1", "Soave", "Bianchi", "Bianco fermo", "Pieropan", 12, 6, true, nullptr},
        {"C1", "Chianti", "Rossi", "Rosso fermo", "Antinori", 0, 3, false, "2027-05-01"},
        {"D1", "Lambrusco", "Rossi", "Frizzante", "Medici", 5, 0, true, nullptr},
    };
    for (const auto& c : cards)
        addCard(dir, {{"Codice", c.code},
                      {"Descrizione", c.name},
                      {"Gruppo", c.group},
                      {"Tipologia", c.type},
                      {"Produttore", c.producer},
                      {"Quantita", c.stock},
                      {"Scorta", c.reorder},
                      {"Incarta", c.onList},
                      {"Prezzo_Acq", 10.5},
                      {"Prezzo_Ven", 24},
                      {"Scadenza", c.due ? QVariant(c.due) : QVariant()}});
    // Only the second and third rows fall in February, so the journal case has a row to leave out
    // on either side of its range.
    addJournalRow(dir, "2026-01-10", "Barolo");
    addJournalRow(dir, "2026-02-05", "Soave");
    addJournalRow(dir, "2026-02-20", "Chianti");
    addJournalRow(dir, "2026-03-01", "Lambrusco");
}

void seedInItalian(TempDataDir& dir)
{
    seed(dir);
    // QFile::copy does not overwrite an existing target, so the old language file has to go first.
    QFile::remove(dir.file("language.ini"));
    QVERIFY(QFile::copy(dir.file("italiano.lng"), dir.file("language.ini")));
}

// Returns the exit status, or -1 when the process cannot start or runs past a minute; no test
// expects -1. out is filled only once the process has finished, with standard output followed by
// standard error.
int runSetup(const QStringList& args, QString* out = nullptr)
{
    QProcess setup;
    setup.start(QStringLiteral(ENOCELL_SETUP), args);
    if (!setup.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromUtf8(setup.readAllStandardOutput() + setup.readAllStandardError());
    return setup.exitCode();
}

// The final dash sends the text to standard output, and -layout keeps columns where they stand on
// the page, so a comparison notices shifted text as well as changed words.
QString pdfText(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

}

// enocell-setup --print: the printout the print menu makes, written to a
// file, and a clear refusal with a non-zero status when it cannot be made.
class CommandLinePrintTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit CommandLinePrintTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void initTestCase()
    {
        // A skip in initTestCase keeps the other test functions of the class from running.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: scripts/deps installs it");
    }

    // The same selection made in the window and given on the command line
    // gives the same pages, in either language.
    void writesWhatThePrintMenuPreviews()
    {
        // Each case pairs choose, which works the selection window, with the options meant to
        // select the same rows. The first case has no name and so asks for "3"; "wine LIST" needs
        // names to be matched without regard to case.
        const struct Case {
            const char* what;
            int id;
            bool italian;
            std::function<void(TSelezioneForm&)> choose;
            QStringList options; // after NAME DIR
            const char* name;    // as typed; empty: the ID
        } cases[] = {
            {"under stock", 3, false, {}, {}, ""},
            {"wine list, one group",
             2,
             false,
             [](TSelezioneForm& w) { w.selGruppo->setEditText("Rossi"); },
             {"--group", "Rossi"},
             "wine LIST"},
            {"inventory by producer",
             1,
             false,
             [](TSelezioneForm& w) { w.selOrder->setCurrentIndex(w.selOrder->findText("By producer")); },
             {"--order", "By producer"},
             "Inventory list"},
            {"journal of February",
             6,
             false,
             [](TSelezioneForm& w) {
                 w.dadata->setDays(db::toDays(QDate(2026, 2, 1)));
                 w.adata->setDays(db::toDays(QDate(2026, 2, 28)));
             },
             {"--from", "2026-02-01", "--to", "2026-02-28"},
             ""},
            {"wine list in Italian, on the list only",
             2,
             true,
             [](TSelezioneForm& w) { w.incarta->setChecked(true); },
             {"--wine-list"},
             "Carta dei vini"},
        };
        for (const Case& c : cases) {
            RunningProgram run(c.italian ? seedInItalian : seed, {}, m_onServer);
            // Both print today's date, and count the days to each due date from it.
            run.clock.set(QDateTime::currentDateTime());
            const QString shown = run.dir.file("window.pdf"), written = run.dir.file("command.pdf");
            report::PreparedReport previewed;
            // The scripts answer the dialogs in order, the selection window and then the preview.
            // The report is copied out so that it can be used after the preview closes.
            run.modal.scripts = {confirm(c.choose), [&](QDialog& dialog) {
                                     auto* preview = qobject_cast<report::PreviewWindow*>(&dialog);
                                     QVERIFY(preview);
                                     previewed = preview->report();
                                     dialog.reject();
                                 }};
            {
                // Laid out in the fonts the templates name, as the command,
                // a process of its own, lays them out.
                report::setFamilyOverride(QString());
                // The report is laid out during this trigger, so the font override must already be
                // lifted. It is put back before the first check because a failing QVERIFY2 leaves
                // the function and would skip the restoring line.
                printEntry(run.main(), c.id)->trigger();
                report::writePdf(previewed, shown);
                report::setFamilyOverride(QLatin1String(testing_support::testFontFamily));
            }
            QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));

            const QString name = *c.name ? QString(c.name) : QString::number(c.id);
            QString out;
            QCOMPARE(runSetup(QStringList{"--print", name, run.dir.path(), "--pdf", written} + c.options, &out), 0);
            const QString expected = pdfText(shown);
            // Two failed extractions would give two equal empty strings; asking for a known wine
            // rules that out. Printout 6 is the journal, where Soave's row of 5 February is in
            // range.
            QVERIFY2(expected.contains(c.id == 6 ? "Soave" : "Barolo"), c.what);
            QVERIFY2(pdfText(written) == expected,
                     qPrintable(QString("%1:\n%2\n--- the window's:\n%3").arg(c.what, pdfText(written), expected)));
            QVERIFY2(out.contains(QString("pages: %1").arg(previewed.pageCount()))
                         || out.contains(QString("pagine: %1").arg(previewed.pageCount())),
                     qPrintable(out));
            // This case has no options, so the two commands below repeat its selection without
            // adding c.options.
            if (c.id == 3) {
                // The other two files, from the same pages.
                const QString text = run.dir.file("command.txt"), rtf = run.dir.file("command.rtf");
                QCOMPARE(runSetup({"--print", name, run.dir.path(), "--text", text}), 0);
                QFile file(text);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(QString::fromUtf8(file.readAll()), report::toPlainText(previewed));
                QCOMPARE(runSetup({"--print", name, run.dir.path(), "--rtf", rtf}), 0);
                QFile rich(rtf);
                QVERIFY(rich.open(QIODevice::ReadOnly));
                QCOMPARE(rich.readAll(), report::toRtf(previewed));
            }
        }
    }

    // What cannot be printed says why, writes nothing and ends with 1; what
    // cannot be read as options ends with 2.
    void refusesWithAClearMessage()
    {
        TempDataDir dir(false, m_onServer);
        seed(dir);
        // The under-stock printout is still asked for by name below, but its template is gone, so
        // the refusal has to name that file.
        QFile::remove(dir.file("sottoscorta.frf"));
        const QString file = dir.file("out.pdf");
        // The same option can end either way: --from with a well-formed date is refused with 1 for
        // a card printout, while --from 1/2/2026 ends with 2 even for the journal, which takes
        // dates.
        const struct {
            QStringList args;
            int status;
            const char* said;
        } cases[] = {
            {{"--print", "Price list", dir.path(), "--pdf", file},
             1,
             "no printout \"Price list\"; it has: Inventory list (1), Wine list (2)"},
            {{"--print", "99", dir.path(), "--pdf", file}, 1, "no printout \"99\""},
            {{"--print", "Under-stock list", dir.path(), "--pdf", file}, 1, "sottoscorta.frf"},
            {{"--print", "6", dir.path(), "--pdf", file, "--group", "Rossi"},
             1,
             "--group chooses wine cards, and \"Journal extract\" prints the journal"},
            {{"--print", "1", dir.path(), "--pdf", file, "--from", "2026-01-01"}, 1, "prints wine cards"},
            {{"--print", "2", dir.path(), "--pdf", file, "--order", "By name"},
             1,
             "always takes the sort order \"By type\""},
            {{"--print", "1", dir.path(), "--pdf", file, "--order", "By colour"},
             1,
             "no sort order \"By colour\"; there are: By name, By group"},
            {{"--print", "1", dir.file("nowhere"), "--pdf", file}, 1, "holds no cellar"},
            {{"--print", "6", dir.path(), "--pdf", file, "--from", "1/2/2026"}, 2, "takes a date such as 2026-12-31"},
            {{"--print", "1", dir.path()}, 2, "usage:"},
            {{"--print", "1", dir.path(), "--pdf", file, "--rtf", file}, 2, "one of --pdf, --rtf and --text"},
        };
        for (const auto& c : cases) {
            QString out;
            QCOMPARE(runSetup(c.args, &out), c.status);
            QVERIFY2(out.contains(QString::fromUtf8(c.said)), qPrintable(c.args.join(' ') + ":\n" + out));
            // The cases share one output path and nothing is there at the start, so a file found
            // here was written by the case just run.
            QVERIFY2(!QFile::exists(file), qPrintable(c.args.join(' ')));
        }
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(CommandLinePrintTest)
#include "CommandLinePrintTest.moc"
