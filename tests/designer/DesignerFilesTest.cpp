/*
 * Drives the report designer through its own actions from scripted dialogs, then reads the
 * template files back from disk. A test queues a script, makes the call that opens the designer,
 * and checks the outcome once that call has returned and the script has run. One test goes through
 * the whole program with cards in its data; the other two use a lone ReportComponent and a
 * temporary folder. A failed QVERIFY or QCOMPARE inside a script leaves the script's lambda and
 * not the test, so the checks after the call still run.
 */
#include "DesignerTesting.h"
#include "RunningProgram.h"
#include "TestMain.h"

#include "report/TemplateFile.h"
#include "report_ui/DesignerFields.h"

#include <QDir>
#include <QPushButton>
#include <csignal>
#include <sys/resource.h>

using namespace designer_test;
using namespace report;

namespace {

// Holds the size a process may write a file to, for as long as it lives.
class FileSizeLimit {
public:
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead, and the program gets to handle it like any
    // other failed write.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Just the soft limit is lowered. The hard limit stays as it was, so an unprivileged
        // process can raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler does, so there is no moment when the low limit is
        // in force and the signal could still end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool set() const { return m_set; }

private:
    // Both halves of the old limit, kept for the destructor; the constructor also starts from them
    // so that it changes one field alone.
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

// Bare file names without their folder, in QDir's default order by name; subfolders are left out.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot); }

}

// Templates made, saved and opened again in the designer; a save that
// fails leaves the file as it was and the changes unsaved.
class DesignerFilesTest : public QObject {
    Q_OBJECT
private slots:
    // From an empty report: a band over the cards, a field in it, a total in
    // the summary; saved, loaded back and printed.
    void makesATemplateFromNothing()
    {
        // Quantities 3 and 4 are chosen so that the total in the summary, 7, can't be mistaken for
        // either card's own value.
        RunningProgram running([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barolo"}, {"Quantita", 3}});
            addCard(dir, {{"Descrizione", "Barbera"}, {"Quantita", 4}});
        });
        TMainForm& form = running.main();
        ScriptedFiles files;
        const QString path = running.dir.file("mia_lista.frf");
        files.dialogs.answers << running.dir.file("mia_lista"); // the extension is added
        // Objects are checked by index, in the order they are added: 0 the data band, 1 the field,
        // 2 the summary band, 3 the total. A step put in between shifts the later indexes.
        running.modal.scripts = {[&](QDialog& dialog) {
            DesignerWindow* w = designerOf(dialog);
            QVERIFY(w);
            DesignerDocument& doc = w->document();
            auto* fields = w->findChild<DesignerFields*>();
            QVERIFY(fields);

            trigger(dialog, "actAddBand_masterData");
            QCOMPARE(doc.objectCount(), 1);
            const auto* data = static_cast<const BandObject*>(doc.object(0));
            QCOMPARE(data->type, BandType::MasterData);
            QCOMPARE(data->dataSet, QStringLiteral("Schede"));
            QVERIFY(fields->choose("[Schede.\"Descrizione\"]"));
            w->findChild<QPushButton*>("btnInsertField")->click();
            QCOMPARE(doc.objectCount(), 2);
            QCOMPARE(doc.object(1)->lines, QStringList{"[Schede.\"Descrizione\"]"});
            // Nothing here gives the field a position, so this checks that the insertion itself
            // placed it inside band 0; the total below has to land in band 2 in the same way.
            QCOMPARE(doc.bandAt(doc.object(1)->rect.y()), 0);

            trigger(dialog, "actAddBand_reportSummary");
            QVERIFY(fields->choose("[Schede.\"Quantita\"]"));
            w->findChild<QPushButton*>("btnInsertTotal")->click();
            QCOMPARE(doc.objectCount(), 4);
            QCOMPARE(doc.object(3)->lines, QStringList{"[SUM(Schede.\"Quantita\")]"});
            QCOMPARE(doc.bandAt(doc.object(3)->rect.y()), 2);

            QVERIFY(w->isModified());
            trigger(dialog, "actSave"); // a new report has no file yet: Save asks for one
            QCOMPARE(files.dialogs.saveCalls, 1);
            QVERIFY(!w->isModified());
            QCOMPARE(doc.fileName(), path);
            QVERIFY(!w->windowTitle().endsWith('*'));
            trigger(dialog, "actClose");
        }};
        form.Personalizzazionestampe1Click();
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join(" | ")));

        // A separate Report reads the file, so what is printed comes from disk and not from the
        // designer's memory. It borrows the program's data sets, where the two cards are.
        report::Report printed;
        printed.setDataSets(form.context().reportComponent().dataSets());
        printed.loadFromFile(path);
        QCOMPARE(printed.page(0).objectCount(), 4);
        const PreparedReport pages = printed.prepare();
        QStringList lines = pages.pages.front().text().split('\n', Qt::SkipEmptyParts);
        // Two cards and one total make three lines. The total has to be last; the card lines are
        // sorted before comparing because their order is not what is tested.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.last(), QStringLiteral("7"));
        lines.removeLast();
        lines.sort();
        QCOMPARE(lines, (QStringList{"Barbera", "Barolo"}));
    }

    // Closing with changes asks Save, Discard or Cancel: Cancel stays, Save
    // writes the template before closing, Discard closes without it.
    void closingWithChangesOffersSaveDiscardAndCancel_data()
    {
        // The choice is an index into the buttons offered, which are Save, Discard, Cancel: 0
        // saves and 1 discards. The file starts with an empty page and the script adds one text,
        // hence one object after Save and none after Discard.
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("objectsInTheFile");
        QTest::newRow("save") << 0 << 1;
        QTest::newRow("discard") << 1 << 0;
    }
    void closingWithChangesOffersSaveDiscardAndCancel()
    {
        QFETCH(int, choice);
        QFETCH(int, objectsInTheFile);
        Seams seams;
        QTemporaryDir dir;
        const QString path = dir.filePath("list.frf");
        ReportTemplate original;
        original.pages.emplace_back();
        TemplateFile::save(original, path);
        ReportComponent report;
        report.loadFromFile(path);
        seams.modal.scripts = {[&](QDialog& dialog) {
            trigger(dialog, "actAddText");
            trigger(dialog, "actClose"); // no choice scripted: Cancel
            QVERIFY(dialog.isVisible());
            // Set after the first close attempt, because that attempt has to find no choice
            // waiting. Both attempts ask, which gives the two boxes counted below.
            seams.box.choices = {choice};
            trigger(dialog, "actClose");
            QVERIFY(!dialog.isVisible());
        }};
        report.design();
        QCOMPARE(seams.box.shown.size(), 2);
        QCOMPARE(seams.box.shown.first().text,
                 QString("The report has changes that have not been saved. Do you want to save them?"));
        QCOMPARE(seams.box.offered.first(), (QStringList{"&Save", "&Discard", "Cancel"}));
        QCOMPARE(TemplateFile::load(path).page(0).objectCount(), objectsInTheFile);
        // The component has to agree with the file: after Discard, the text added in the designer
        // must not have reached the report either.
        QCOMPARE(report.page(0).objectCount(), objectsInTheFile);
    }

    void aFailedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the disk takes no more") << "full";
        QTest::newRow("the folder is gone") << "folder";
    }
    void aFailedSaveKeepsTheOldFile()
    {
        QFETCH(QString, how);
        Seams seams;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("templates"));
        const QString path = dir.filePath("templates/list.frf");
        ReportTemplate original;
        original.pages.emplace_back();
        TemplateFile::save(original, path);
        // Taken as raw bytes, so that the later comparison notices a rewrite with different bytes
        // even if it would load as the same template.
        const QByteArray before = readAll(path);

        ReportComponent report;
        report.loadFromFile(path);
        bool ran = false;
        seams.modal.scripts = {[&](QDialog& dialog) {
            DesignerWindow* w = designerOf(dialog);
            QVERIFY(w);
            ran = true;
            // Enough text that the file outgrows the room left.
            trigger(dialog, "actAddText");
            // The page was empty, so the text just added is object 0.
            w->document().change(
                {0}, [](ReportObject& o) { o.setText(QString(40000, 'x')); }, "type");
            std::unique_ptr<FileSizeLimit> limit;
            if (how == "full") {
                // The limit counts the size of one file, not the space on the disk. The old file
                // plus 2000 bytes leaves far less room than 40000 characters need, so the save
                // breaks off partway through writing.
                limit = std::make_unique<FileSizeLimit>(rlim_t(before.size() + 2000));
                if (!limit->set())
                    QSKIP("the file size limit cannot be set here");
            } else {
                QVERIFY(QDir(dir.filePath("templates")).removeRecursively());
            }
            trigger(dialog, "actSave");
            // The limit holds for the whole process, so it has to go before Save As writes the
            // same long text to another file.
            limit.reset();
            QCOMPARE(seams.box.shown.size(), 1);
            QCOMPARE(seams.box.shown.first().kind, MessageBox::Kind::Error);
            QVERIFY2(seams.box.shown.first().text.contains("list.frf"), qPrintable(seams.box.shown.first().text));
            QVERIFY(w->isModified());
            QVERIFY(w->windowTitle().endsWith('*'));

            // Saved elsewhere, nothing is lost.
            seams.files.answers << dir.filePath("again.frf");
            trigger(dialog, "actSaveAs");
            QVERIFY(!w->isModified());
            QCOMPARE(TemplateFile::load(dir.filePath("again.frf")).page(0).object(0)->lines.first().size(), 40000);
            trigger(dialog, "actClose");
        }};
        report.design();
        // Without this flag the test could pass with no save attempted, since an untouched file
        // also equals its old bytes.
        QVERIFY(ran);
        if (how == "full") {
            QCOMPARE(readAll(path), before);
            // One name in the folder means the broken save left no partial file listed beside the
            // old one.
            QCOMPARE(filesIn(dir.filePath("templates")), QStringList{"list.frf"});
        } else {
            QVERIFY(!QFile::exists(path));
            // The failed save must not have made the folder again.
            QVERIFY(!QDir(dir.filePath("templates")).exists());
        }
    }
};

ENOCELL_TEST(DesignerFilesTest)

#include "DesignerFilesTest.moc"
