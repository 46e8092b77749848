/*
 * Opens the designer from the running program in different states and checks which template it
 * shows. The program's report component is the shared state: a print run leaves its template
 * there, and Personalizzazionestampe1Click then opens the designer on it, so the printing has to
 * come first. Dialogs are answered by scripts queued in the order the windows appear, and a queue
 * found empty afterwards shows that the expected windows did come. Results seen inside a script
 * are passed out through captured variables and checked after the call.
 */
#include "DesignerTesting.h"
#include "RunningProgram.h"
#include "TestMain.h"

#include "printing/SelezioneForm.h"
#include "printing/TastingCard.h"
#include "report/TemplateFile.h"
#include "report_ui/PreviewWindow.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace designer_test;
using report::DesignerWindow;

namespace {

// Looks through the menu's direct entries for the one whose data holds the id, and gives null if
// the menu or the entry isn't there. An action without data reads as 0, so 0 can't serve as an id
// to look for.
QAction* printEntry(TMainForm& form, int id)
{
    if (auto* menu = form.findChild<QMenu*>(QStringLiteral("Stampe1")))
        for (QAction* a : menu->actions())
            if (a->data().toInt() == id)
                return a;
    return nullptr;
}

// The returned script checks the window's type before touching it, so a different dialog turning
// up is reported by name instead of being used through a null pointer.
ScriptedModal::Script confirmSelection()
{
    return [](QDialog& dialog) {
        auto* window = qobject_cast<TSelezioneForm*>(&dialog);
        QVERIFY2(window, "the selection window was expected");
        window->confirmButton->click();
    };
}

// Rejecting the preview ends its modal loop and lets the print call that opened it return.
ScriptedModal::Script closePreview()
{
    return [](QDialog& dialog) {
        QVERIFY2(qobject_cast<report::PreviewWindow*>(&dialog), "the preview was expected");
        dialog.reject();
    };
}

// A missing object yields a text such as "<no Memo2>", so a failed comparison tells which name was
// not found and no null pointer is followed.
QString textOf(const report::TemplatePage& page, const char* name)
{
    const report::ReportObject* object = page.find(QLatin1String(name));
    return object ? object->lines.join(QLatin1Char('\n')) : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

}

// The designer opens from the help menu on whatever the report component
// holds: an empty report at start, the last printout's template as it was
// translated for printing, the tasting card.
class DesignerOpeningTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnOneBlankPageAtStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("fileMenu");
        // The caption is what tells the languages apart; the file menu has the same text in both
        // rows.
        QTest::newRow("english") << "english.lng"
                                 << "Report designer - new report"
                                 << "&File";
        QTest::newRow("italiano") << "italiano.lng"
                                  << "Progettazione stampe - nuova stampa"
                                  << "&File";
    }
    void opensOnOneBlankPageAtStart()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, fileMenu);
        RunningProgram running([&](TempDataDir& dir) {
            // QFile::copy refuses to overwrite, so the old language.ini has to be removed before
            // the chosen language can take its place.
            QFile::remove(dir.file("language.ini"));
            QVERIFY(QFile::copy(dir.file(language), dir.file("language.ini")));
        });
        TMainForm& form = running.main();
        // The component starts with no page at all, yet the designer shows one. The last check of
        // this test finds that page in the component, although nothing was saved.
        QCOMPARE(form.context().reportComponent().pageCount(), 0);
        // Stays false if the designer never opens, in which case the checks in the script would be
        // skipped without a failure.
        bool seen = false;
        running.modal.scripts = {[&](QDialog& dialog) {
            DesignerWindow* w = designerOf(dialog);
            QVERIFY2(w, "the designer was expected");
            seen = true;
            QVERIFY(w->isModal() || w->isVisible());
            QCOMPARE(w->document().pageCount(), 1);
            const report::TemplatePage& page = w->document().page();
            QCOMPARE(page.objectCount(), 0);
            // A4 upright, in millimetres.
            QCOMPARE(page.paperSize(), QSizeF(210, 297));
            QCOMPARE(page.marginLeft, 10.0);
            QCOMPARE(page.marginTop, 10.0);
            QCOMPARE(page.marginRight, 10.0);
            QCOMPARE(page.marginBottom, 10.0);
            // The page supplied by the designer must not count as a change, otherwise closing
            // would ask about saving and the check for an empty message box would fail.
            QVERIFY(!w->isModified());
            QCOMPARE(w->windowTitle(), caption);
            auto* menu = w->findChild<QMenuBar*>(QStringLiteral("designerMenu"));
            QVERIFY(menu);
            QCOMPARE(menu->actions().first()->text(), fileMenu);
            trigger(dialog, "actClose");
            QVERIFY(!w->isVisible());
        }};
        form.Personalizzazionestampe1Click();
        QVERIFY(seen);
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join(" | ")));
        QCOMPARE(form.context().reportComponent().pageCount(), 1);
    }

    // After a print run the designer holds that template with its texts as
    // printed; saved from there, the file holds those texts, not the tokens.
    void opensOnTheLastPrintoutTranslated()
    {
        RunningProgram running([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barolo"}, {"Incarta", true}, {"Quantita", 3}});
        });
        TMainForm& form = running.main();
        QAction* wineList = printEntry(form, 2);
        QVERIFY(wineList);
        // This print run shows two windows, the selection and then the preview, and the scripts
        // stand in that order.
        running.modal.scripts = {confirmSelection(), closePreview()};
        form.StampeClick(wineList);
        QVERIFY(running.modal.scripts.isEmpty());

        ScriptedFiles files;
        const QString copy = running.dir.file("mia_carta.frf");
        files.dialogs.answers << copy;
        running.modal.scripts = {[&](QDialog& dialog) {
            DesignerWindow* w = designerOf(dialog);
            QVERIFY(w);
            QVERIFY(w->document().fileName().endsWith("cartavini.frf"));
            const report::TemplatePage& page = w->document().page();
            // Translation may alter texts but must neither add nor drop objects, so the count is
            // compared with the template file on disk.
            QCOMPARE(page.objectCount(),
                     report::TemplateFile::load(running.dir.file("cartavini.frf")).page(0).objectCount());
            QCOMPARE(textOf(page, "Memo2"), QStringLiteral("Wine List"));
            QCOMPARE(textOf(page, "Memo6"), QStringLiteral("Price per glass"));
            // A data field keeps its brackets: it is filled in for each record while printing, so
            // only the caption tokens may have been replaced by now.
            QCOMPARE(textOf(page, "Memo7"), QStringLiteral("[CartaVini.\"Descrizione\"]"));
            trigger(dialog, "actSaveAs");
            trigger(dialog, "actClose");
        }};
        form.Personalizzazionestampe1Click();
        QVERIFY(running.box.shown.isEmpty());
        const QByteArray saved = readAll(copy);
        // Searched in the raw bytes, so the translated words have to be the content of a text
        // element in the file itself.
        QVERIFY(saved.contains(">Wine List</text>"));
        QVERIFY(!saved.contains("[REP_CARTA_DEI_VINI]"));
        // The shipped file is as it was.
        QVERIFY(readAll(running.dir.file("cartavini.frf")).contains("[REP_CARTA_DEI_VINI]"));
    }

    void opensOnTheTastingCard()
    {
        RunningProgram running([](TempDataDir& dir) { addCard(dir, {{"Descrizione", "Barolo"}}); });
        TMainForm& form = running.main();
        // The tasting card goes straight to its preview; no selection window comes first, so one
        // script is enough.
        running.modal.scripts = {closePreview()};
        printTastingCard(running.program->context());
        running.modal.scripts = {[&](QDialog& dialog) {
            DesignerWindow* w = designerOf(dialog);
            QVERIFY(w);
            QVERIFY(w->document().fileName().endsWith("scheda.frf"));
            const report::TemplatePage& page = w->document().page();
            QCOMPARE(textOf(page, "Memo2"), form.context().traduci("[REP_SCHEDA_DEGUSTAZIONE]"));
            // Guards the comparison above: if the translation had handed the token back unchanged,
            // both sides would be equal and still wrong.
            QVERIFY(!textOf(page, "Memo2").startsWith('['));
            QCOMPARE(textOf(page, "Memo5"), form.context().traduci("[ANNO]"));
            trigger(dialog, "actClose");
        }};
        form.Personalizzazionestampe1Click();
        QVERIFY(running.box.shown.isEmpty());
    }

    // The designer's preview reads every card and every journal row: the
    // print run before it, narrowed to a few, has put both filters off again.
    void previewRunsWithBothFiltersOff_data()
    {
        QTest::addColumn<int>("printout");
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QStringList>("expected");
        // The print run picks the group Piemonte, which holds Barolo alone. A card filter left on
        // would therefore give one line where three are expected.
        QTest::newRow("cards") << 1 << "Schede" << QStringList{"Amarone", "Barolo", "Chianti"};
        // The two rows are dated in January and February, outside the day chosen for the print
        // run, so a journal filter left on would give no lines.
        QTest::newRow("journal") << 6 << "giornale" << QStringList{"Load one", "Load two"};
    }
    void previewRunsWithBothFiltersOff()
    {
        QFETCH(int, printout);
        QFETCH(QString, dataSet);
        QFETCH(QStringList, expected);
        RunningProgram running([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Chianti"}, {"Gruppo", "Rossi"}});
            addCard(dir, {{"Descrizione", "Amarone"}, {"Gruppo", "Rossi"}});
            addCard(dir, {{"Descrizione", "Barolo"}, {"Gruppo", "Piemonte"}});
            const QString insert = "INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Descrizione\", \"Quantita\") "
                                   "VALUES ('C', ?, ?, 1)";
            dir.exec(insert, {"2026-01-05", "Load one"});
            dir.exec(insert, {"2026-02-07", "Load two"});
        });
        TMainForm& form = running.main();
        // A printout of one group of cards, or of one day without movements.
        running.modal.scripts = {[](QDialog& dialog) {
                                     auto* window = qobject_cast<TSelezioneForm*>(&dialog);
                                     QVERIFY(window);
                                     window->selGruppo->setEditText("Piemonte");
                                     window->dadata->setDays(46000);
                                     window->adata->setDays(46000);
                                     window->confirmButton->click();
                                 },
                                 closePreview()};
        form.StampeClick(printEntry(form, printout));
        QVERIFY(running.modal.scripts.isEmpty());
        // The selection window still exists after the printout, with the group typed into it, so
        // the field is emptied before the designer opens.
        running.program->SelezioneForm->selGruppo->setEditText(QString());

        QFile list(running.dir.file("list.frf"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // A minimal template with one band and one field. The text starts at the band's own y of
        // 10 and has its height of 5, so it lies within the band and prints once per record. The
        // data set name goes into both places marked %1.
        list.write(
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n <page name=\"Page1\">\n"
                "  <band name=\"MasterData1\" type=\"masterData\" y=\"10\" height=\"5\" dataSet=\"MainForm.%1\"/>\n"
                "  <text name=\"Memo1\" x=\"10\" y=\"10\" width=\"150\" height=\"5\">[%1.Descrizione]</text>\n"
                " </page>\n</report>\n")
                .arg(dataSet)
                .toUtf8());
        // Closing flushes the buffered text to disk, where the designer is about to read it.
        list.close();
        ScriptedFiles files;
        files.dialogs.answers << list.fileName();
        QStringList lines;
        // Both start as true, the failing value, so the test can't pass if the preview never
        // opens.
        bool cardsFiltered = true, journalFiltered = true;
        // The preview comes up from within the first script, at actPreview, and the second script
        // answers it; actClose follows once the preview is gone.
        running.modal.scripts = {[&](QDialog& dialog) {
                                     trigger(dialog, "actOpen");
                                     QCOMPARE(designerOf(dialog)->document().fileName(), list.fileName());
                                     trigger(dialog, "actPreview");
                                     trigger(dialog, "actClose");
                                 },
                                 [&](QDialog& dialog) {
                                     auto* preview = qobject_cast<report::PreviewWindow*>(&dialog);
                                     QVERIFY2(preview, "the preview was expected");
                                     for (const auto& page : preview->report().pages)
                                         lines += page.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                                     // Read while the preview is open, because what counts is the
                                     // filters' state during the preview, not after the designer
                                     // has closed.
                                     cardsFiltered = form.context().cards().filtered();
                                     journalFiltered = form.context().journal().filtered();
                                     dialog.reject();
                                 }};
        form.Personalizzazionestampe1Click();
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join(" | ")));
        QVERIFY(!cardsFiltered);
        QVERIFY(!journalFiltered);
        // The order of the records is not under test; sorting brings the lines into the
        // alphabetical order of the expected lists.
        lines.sort();
        QCOMPARE(lines, expected);
    }
};

ENOCELL_TEST(DesignerOpeningTest)

#include "DesignerOpeningTest.moc"
