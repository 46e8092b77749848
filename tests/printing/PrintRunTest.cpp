/*
 * Drives print runs through the program's own print menu against a small seeded cellar, then
 * compares the printed lines, the message box and the state left in the tables. Seed functions
 * fill a temporary data directory, a Cellar starts the program on it, and its print() queues
 * scripts for the modal dialogs before triggering the menu entry, because the trigger returns once
 * those dialogs are done. Values seen inside a dialog are copied to locals by the scripts and
 * checked afterwards. The final macro runs the class on both database engines, so expected lists
 * must hold for either.
 */
#include "PrintTesting.h"
#include "TestMain.h"

#include "cards/EnocellForm.h"
#include "core/Errors.h"
#include "report/DisplayFormat.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace printing_test;

namespace {

// Printouts added to the shipped catalogue for these tests.
enum Printout {
    // The values are catalogue row IDs: addPrintout stores a row under one and printEntry finds
    // the menu entry by the same number. ID 30 is used separately by the template tests below, so
    // a new value here should not reach it.
    FreeOrder = 20,   // "*": the user picks the sort order
    ByType = 21,      // "3": the third sort order, locked
    Journal = 22,     // "G"
    BadSorting = 23,  // "X"
    NoSuchOrder = 24, // "9": there are eight sort orders
    NoTemplate = 25,  // a template file that is not there
    BadKind = 26,     // "Z"
    ByPrice = 27,     // "8", a quoted key with its direction; template named without extension
};

// Seeds the four cards and the printouts that most expected lists in this file are worked out
// from. Changing a group, type, flag or price here changes those lists too.
void seedCellar(TempDataDir& dir)
{
    // Columns follow the order of the addCard call below: name, group, producer, supplier, type,
    // wine list flag, selling price. The rows are deliberately not in name order, so a sorted
    // printout differs from the stored order. The flag takes three forms, 1, 0 and null
    // (Dolcetto), so that a null can be told apart from a set flag.
    const QVariantList rows[] = {
        {"Barolo", "Rossi", "Conterno", "Enoteca", "Fermo", 1, 50.0},
        {"Arneis", "Bianchi", "Ceretto", "Cantina", "Fermo", 0, 15.0},
        {"Champagne", "Bollicine", "Krug", "Enoteca", "Spumante", 1, 120.0},
        {"Dolcetto", "Rossi", "Ceretto", "Cantina", "Fermo", QVariant(), 12.0},
    };
    for (const QVariantList& r : rows)
        addCard(dir, {{"Descrizione", r[0]},
                      {"Gruppo", r[1]},
                      {"Produttore", r[2]},
                      {"Fornitore", r[3]},
                      {"Tipologia", r[4]},
                      {"Incarta", r[5]},
                      {"Prezzo_Ven", r[6]}});
    // Both templates must be written under the names the catalogue rows below use; "assente.frf"
    // is left unwritten, which is what makes NoTemplate fail.
    writeListTemplate(dir, "lista.frf", "Schede");
    writeListTemplate(dir, "diario.frf", "giornale");
    addPrintout(dir, FreeOrder, "lista.frf", "*", "C");
    addPrintout(dir, ByType, "lista.frf", "3", "C");
    addPrintout(dir, Journal, "diario.frf", "G", "G");
    addPrintout(dir, BadSorting, "lista.frf", "X", "C");
    addPrintout(dir, NoSuchOrder, "lista.frf", "9", "C");
    addPrintout(dir, NoTemplate, "assente.frf", "*", "C");
    addPrintout(dir, BadKind, "lista.frf", "*", "Z");
    // The name lacks ".frf" while the file on disk is lista.frf, so each ByPrice run also checks
    // that the extension is supplied.
    addPrintout(dir, ByPrice, "lista", "8", "C");
}

// Adds journal rows to the cellar. The preset span runs from 1 February to 5 March, so the row of
// 15 January falls outside it although it is stored between rows that are inside.
void seedJournal(TempDataDir& dir)
{
    seedCellar(dir);
    // Stored order is not date order: the window presets the first and last rows as stored.
    addJournalRow(dir, "2026-02-01", "second");
    addJournalRow(dir, "2026-01-15", "first");
    addJournalRow(dir, "2026-02-01", "second again");
    addJournalRow(dir, "2026-03-05", "last");
}

// A running program on a seeded data directory, with shortcuts for printing and for checking what
// a run leaves. The seed runs while the base class is constructed, so anything it captures must be
// declared before the Cellar.
struct Cellar : RunningProgram {
    explicit Cellar(bool onServer, const std::function<void(TempDataDir&)>& seed = seedCellar)
        : RunningProgram(seed, {}, onServer)
    {}
    TSelezioneForm& selection() const { return *program->SelezioneForm; }

    // Runs a printout; `setUp` sets the selection window before it is confirmed.
    Preview print(int id, std::function<void(TSelezioneForm&)> setUp = {})
    {
        // Stays at its defaults when the run stops before the preview opens, so a test that
        // expects a printout should check `shown` as well as the lines.
        Preview preview;
        // Scripts are taken in the order the dialogs open: the selection window first, then the
        // preview, whose content is copied while it is still on screen and the filters are in
        // force.
        modal.scripts = {confirm(std::move(setUp)), capture(preview, main())};
        QAction* entry = printEntry(main(), id);
        // Aborts the whole test program instead of failing one test, since the next statement
        // would dereference a null entry and a value-returning helper cannot use QVERIFY.
        if (!entry)
            qFatal("no print entry %d", id);
        entry->trigger();
        // The scripts refer to `preview` and to the caller's locals, which end with this call or
        // soon after; dropping them keeps a later dialog from running one.
        modal.scripts.clear();
        return preview;
    }

    // Checks that a run has released what it took: no filter on either table, no card filter mode,
    // and the catalogue tables closed again. A failed QVERIFY2 returns from this helper only, so
    // the calling test goes on; `where` tells which run the failure belongs to.
    void verifyPutBack(const char* where) const
    {
        QVERIFY2(!main().context().cards().filtered(), where);
        QVERIFY2(!main().context().journal().filtered(), where);
        QVERIFY2(main().context().cardFilterMode() == data::FilterMode::None, where);
        QVERIFY2(!main().context().prints().isOpen() && !main().context().indexes().isOpen(), where);
    }
};

// The four seeded cards in name order, which is what the first sort order gives when nothing is
// restricted.
const QStringList byName{"Arneis", "Barolo", "Champagne", "Dolcetto"};

}

// The print run driven through the print menu, checked by what the report
// received and by what the run leaves behind.
class PrintRunTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit PrintRunTest(bool onServer) : m_onServer(onServer) {}

private slots:
    // A program left open over midnight prints the days to the due date of
    // the day it prints, with the band filter and the markers that follow.
    void dueDateListFollowsTheDay()
    {
        constexpr int kDueDateList = 4; // the shipped catalogue's row
        // Uses its own two cards instead of seedCellar, one with a due date and one without, so
        // the filter has something to leave out.
        Cellar cellar(m_onServer, [](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barolo"}, {"Scadenza", "2026-03-11"}});
            addCard(dir, {{"Descrizione", "Senza data"}});
        });
        // The row's marker and days, printed before the name with the due
        // date between them.
        auto rowOf = [](const Preview& p) {
            // The texts of a row come out as marker, due date, days, name, so the marker is three
            // before the name and the days one before. A name that is missing (index -1) or too
            // near the start gives an empty list, which fails the comparison instead of reading
            // out of range.
            const qsizetype at = p.lines.indexOf(QStringLiteral("Barolo"));
            return at < 3 ? QStringList() : QStringList{p.lines.at(at - 3), p.lines.at(at - 1)};
        };
        // One hour before the due day begins. The expected figures fit whole 24-hour spans cut
        // toward zero, not calendar days: 1 hour ahead gives 0, and two days later, 47 hours past
        // the start of 11 March, gives -1.
        cellar.clock.set(QDateTime(QDate(2026, 3, 10), QTime(23, 0)));
        const Preview before = cellar.print(kDueDateList);
        QCOMPARE(rowOf(before), (QStringList{QString::fromUtf8("○"), "0"}));
        // A card with no due date must not appear at all, not even with an empty day count.
        QVERIFY(!before.lines.contains(QStringLiteral("Senza data")));
        cellar.clock.advanceMs(2 * 86400000LL); // the program stays open two days
        const Preview after = cellar.print(kDueDateList);
        QCOMPARE(rowOf(after), (QStringList{QString::fromUtf8("●"), "-1"}));
    }

    void everyCardWithNoRestriction()
    {
        Cellar cellar(m_onServer);
        const Preview p = cellar.print(FreeOrder);
        QVERIFY(cellar.box.shown.isEmpty());
        QVERIFY(p.shown);
        QCOMPARE(p.lines, byName);
        // The mode and the card filter are set during the preview even when the user restricts
        // nothing; verifyPutBack below then has something real to find undone.
        QCOMPARE(p.filterMode, data::FilterMode::Selection);
        QVERIFY(p.cardsFiltered);
        QVERIFY(!p.journalFiltered);
        QCOMPARE(p.caption, QStringLiteral("Enocell print preview"));
        cellar.verifyPutBack("after the printout");
        // A card printout leaves the selection window on its card page; the journal printouts
        // below expect GIORNALE instead.
        QCOMPARE(cellar.selection().reportPages->currentWidget()->objectName(), QStringLiteral("ENOCELL"));
    }

    void anItalianRunSpeaksItalian()
    {
        Cellar cellar(m_onServer, [](TempDataDir& dir) {
            seedCellar(dir);
            // QFile::copy refuses to overwrite an existing file, so the current language file has
            // to go first.
            QFile::remove(dir.file("language.ini"));
            QFile::copy(dir.file("italiano.lng"), dir.file("language.ini"));
        });
        QString firstOrder, closeButton;
        // The second script replaces the usual capture because this test needs the preview's own
        // button. It must close the dialog itself, or trigger() would not return.
        cellar.modal.scripts = {confirm([&](TSelezioneForm& w) { firstOrder = w.selOrder->itemText(0); }),
                                [&](QDialog& d) {
                                    closeButton = d.findChild<QToolButton*>("btnClose")->text();
                                    d.reject();
                                }};
        printEntry(cellar.main(), FreeOrder)->trigger();
        QVERIFY(cellar.box.shown.isEmpty());
        QCOMPARE(firstOrder, cellar.main().context().traduci("[ORD_DESCRIZIONE]"));
        // If the key had no translation, both sides of the comparison above could be the bare key
        // and still agree; this rules that out.
        QVERIFY(!firstOrder.startsWith('['));
        QCOMPARE(closeButton, QStringLiteral("Chiudi"));
    }

    void narrowingListsAndWineListChoice_data()
    {
        // The object name of the combo box in the selection window, looked up with findChild. A
        // misspelt name gives a null pointer at run time, not a compile error.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wineListOnly");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("group") << "selGruppo"
                               << "Rossi" << false << QStringList{"Barolo", "Dolcetto"};
        QTest::newRow("producer") << "selproduttore"
                                  << "Ceretto" << false << QStringList{"Arneis", "Dolcetto"};
        QTest::newRow("supplier") << "selfornitore"
                                  << "Enoteca" << false << QStringList{"Barolo", "Champagne"};
        QTest::newRow("type") << "seltipologia"
                              << "Spumante" << false << QStringList{"Champagne"};
        // The stored group is "Rossi", so the match is case-sensitive on both engines. The empty
        // result must still reach the preview, since the test requires `shown` for every row.
        QTest::newRow("typed group matching nothing") << "selGruppo"
                                                      << "rossi" << false << QStringList{};
        // Arneis has 0 and Dolcetto null; neither counts as being on the wine list.
        QTest::newRow("wine list only, empty flag left out") << "selGruppo"
                                                             << "" << true << QStringList{"Barolo", "Champagne"};
        // Restrictions add up: Rossi alone gives Barolo and Dolcetto, and the flag then drops
        // Dolcetto.
        QTest::newRow("group and wine list") << "selGruppo"
                                             << "Rossi" << true << QStringList{"Barolo"};
    }
    void narrowingListsAndWineListChoice()
    {
        QFETCH(QString, list);
        QFETCH(QString, text);
        QFETCH(bool, wineListOnly);
        QFETCH(QStringList, cards);
        Cellar cellar(m_onServer);
        const Preview p = cellar.print(FreeOrder, [&](TSelezioneForm& w) {
            // The text is typed instead of picked from the entries, so a value that is not in the
            // list can be tried as well.
            w.findChild<QComboBox*>(list)->setEditText(text);
            (wineListOnly ? w.incarta : w.noincarta)->setChecked(true);
        });
        QVERIFY(p.shown);
        QCOMPARE(p.lines, cards);
        cellar.verifyPutBack("after the printout");
    }

    void aGroupStaysChosenUntilTheUserLiftsIt()
    {
        Cellar cellar(m_onServer);
        QCOMPARE(cellar.print(FreeOrder, [](TSelezioneForm& w) { w.selGruppo->setEditText("Rossi"); }).lines,
                 (QStringList{"Barolo", "Dolcetto"}));
        // The card window's lists are rebuilt between the runs.
        TfrmEnocell& cards = *cellar.program->frmEnocell;
        // The selection window is expected to take its entries from this combo box, so clearing
        // and refilling it shows whether the kept choice survives a change of the list.
        cards.EDITGruppo->clear();
        cards.EDITGruppo->addItems({"", "Bianchi", "Bollicine", "Rossi", "Rosati"});
        QString shownText;
        QStringList entries;
        QCOMPARE(cellar
                     .print(FreeOrder,
                            [&](TSelezioneForm& w) {
                                // Read before the window is confirmed, so this is what the user
                                // would see on opening it, not a value the script has set.
                                shownText = w.selGruppo->currentText();
                                for (int i = 0; i < w.selGruppo->count(); ++i)
                                    entries << w.selGruppo->itemText(i);
                            })
                     .lines,
                 (QStringList{"Barolo", "Dolcetto"}));
        QCOMPARE(shownText, QStringLiteral("Rossi"));
        // The entries must match the card window's exactly, in its order and with no duplicate of
        // the kept "Rossi".
        QCOMPARE(entries, (QStringList{"", "Bianchi", "Bollicine", "Rossi", "Rosati"}));
        // Choosing the empty entry lifts the restriction.
        QCOMPARE(cellar.print(FreeOrder, [](TSelezioneForm& w) { w.selGruppo->setCurrentIndex(0); }).lines, byName);
    }

    void thePrintoutSaysWhatItHolds()
    {
        // The list templates with the selection line of the shipped ones above the rows.
        Cellar cellar(m_onServer, [](TempDataDir& dir) {
            // The journal seed includes the cellar seed, so one program can run both card and
            // journal printouts here.
            seedJournal(dir);
            for (const char* file : {"lista.frf", "diario.frf"}) {
                QFile f(dir.file(file));
                // Inside this lambda a failed QVERIFY leaves the seed function, not the test, and
                // the program then starts on templates that were not fully patched.
                QVERIFY(f.open(QIODevice::ReadOnly));
                QString xml = QString::fromUtf8(f.readAll());
                f.close();
                // The title band and its text go in just before the data band, so the selection
                // line becomes the first printed line. If the template had no band of that name,
                // replace() would change nothing and the comparisons below would fail.
                xml.replace("<band name=\"MasterData1\"",
                            "<band type=\"reportTitle\" y=\"0\" height=\"5\"/><text x=\"10\" y=\"0\" width=\"150\" "
                            "height=\"5\">[SELECTION]</text>\n<band name=\"MasterData1\"");
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(xml.toUtf8());
            }
        });
        const QString separator = QString::fromUtf8(" · ");
        Preview p = cellar.print(FreeOrder, [](TSelezioneForm& w) {
            w.selGruppo->setEditText("Rossi");
            w.selproduttore->setEditText("Conterno");
            w.incarta->setChecked(true);
        });
        // Parts appear in the order group, producer, wine list, joined by the separator, and the
        // only card meeting all three follows.
        QCOMPARE(p.lines, (QStringList{"Group: Rossi" + separator + "Producer: Conterno" + separator + "Wine list only",
                                       "Barolo"}));
        // A journal printout says only what narrows it: its days.
        const QString from = report::formatValue(QDate(2026, 2, 1)), to = report::formatValue(QDate(2026, 3, 5));
        // The group, producer and wine list choices from the first run are still kept in the
        // window, yet must not be named here because they do not narrow the journal.
        p = cellar.print(Journal);
        // value(0) gives an empty string when nothing was printed, so the test fails with a
        // readable comparison instead of an out-of-range access.
        QCOMPARE(p.lines.value(0), from + QString::fromUtf8(" – ") + to);
        p = cellar.print(Journal, [](TSelezioneForm& w) { w.adata->clear(); });
        QCOMPARE(p.lines.value(0), "From date: " + from);
        p = cellar.print(Journal, [](TSelezioneForm& w) {
            w.dadata->clear();
            w.adata->clear();
        });
        // With both dates cleared the selection text is empty and prints no line, so the first
        // line is already the first journal row as stored.
        QCOMPARE(p.lines.value(0), QStringLiteral("second"));
        // The choice kept from the first run is printed again, and nothing once lifted.
        p = cellar.print(FreeOrder, [](TSelezioneForm& w) { w.selproduttore->setEditText(""); });
        QCOMPARE(p.lines, (QStringList{"Group: Rossi" + separator + "Wine list only", "Barolo"}));
        p = cellar.print(FreeOrder, [](TSelezioneForm& w) {
            w.selGruppo->setEditText("");
            w.noincarta->setChecked(true);
        });
        QCOMPARE(p.lines, byName);
        // The text is emptied after the run, so it cannot turn up on a later report.
        QVERIFY(cellar.main().context().reportComponent().selection().isEmpty());
    }

    void theUserPicksTheSortOrder()
    {
        Cellar cellar(m_onServer);
        bool enabled = false;
        int position = -1;
        QStringList names;
        const Preview p = cellar.print(FreeOrder, [&](TSelezioneForm& w) {
            enabled = w.selOrder->isEnabled();
            position = w.selOrder->currentIndex();
            for (int i = 0; i < w.selOrder->count(); ++i)
                names << w.selOrder->itemText(i);
            // The names and position were read above first, so they show the window as it opened.
            w.selOrder->setCurrentIndex(1); // by group
        });
        QVERIFY(enabled);
        QCOMPARE(position, 0);
        QCOMPARE(names.size(), 8);
        QCOMPARE(names.first(), QStringLiteral("By name"));
        QCOMPARE(names.last(), QStringLiteral("By selling price, highest first"));
        // By group: Bianchi (Arneis), Bollicine (Champagne), then Rossi, whose two cards come out
        // by name.
        QCOMPARE(p.lines, (QStringList{"Arneis", "Champagne", "Barolo", "Dolcetto"}));
    }

    void aLockedSortOrderAndTheOrderItLeaves_data()
    {
        QTest::addColumn<int>("printout");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("cards");
        // The catalogue setting counts from one and the combo box from zero, so "3" shows at
        // position 2 and "8" at position 7. By type, the three Fermo cards come before the one
        // Spumante.
        QTest::newRow("\"3\": by type") << int(ByType) << 2 << QStringList{"Arneis", "Barolo", "Dolcetto", "Champagne"};
        // The prices behind this order are 120, 50, 15 and 12.
        QTest::newRow("\"8\": by price, highest first")
            << int(ByPrice) << 7 << QStringList{"Champagne", "Barolo", "Arneis", "Dolcetto"};
    }
    void aLockedSortOrderAndTheOrderItLeaves()
    {
        QFETCH(int, printout);
        QFETCH(int, position);
        QFETCH(QStringList, cards);
        Cellar cellar(m_onServer);
        // Each local starts at the opposite of what is expected, so the test fails if the script
        // never runs.
        bool enabled = true, listsFree = false;
        int shownPosition = -1;
        const Preview p = cellar.print(printout, [&](TSelezioneForm& w) {
            enabled = w.selOrder->isEnabled();
            shownPosition = w.selOrder->currentIndex();
            listsFree = w.selGruppo->isEnabled() && w.incarta->isEnabled() && w.noincarta->isEnabled();
        });
        QVERIFY(!enabled);
        QVERIFY(listsFree);
        QCOMPARE(shownPosition, position);
        QCOMPARE(p.lines, cards);
        cellar.verifyPutBack("after the printout");
        // The card list keeps the printout's order.
        QCOMPARE(cardsInOrder(cellar.main().context().cards()), cards);
    }

    // The printout orders and narrows cards of its own: the card list stays
    // on the card it showed, unfiltered, and takes the printout's order.
    void aCardPrintoutLeavesTheCardListOnItsCard()
    {
        Cellar cellar(m_onServer);
        db::Table& list = cellar.main().context().cards();
        // Puts the card list on a known card before the run, so that a moved cursor can be noticed
        // afterwards.
        QVERIFY(list.locate("Descrizione", QStringLiteral("Barolo")));
        const Preview p = cellar.print(ByPrice);
        // This flag was taken during the preview and concerns the report's cards; the list checked
        // below is a separate table, and that is why one is filtered and the other is not.
        QVERIFY(p.cardsFiltered);
        QCOMPARE(p.lines, (QStringList{"Champagne", "Barolo", "Arneis", "Dolcetto"}));
        QVERIFY(!list.filtered());
        QCOMPARE(list.recordCount(), 4);
        // Checked by name, because the new order may give the same card another position.
        QCOMPARE(list.field("Descrizione").asString(), QStringLiteral("Barolo"));
        QCOMPARE(cardsInOrder(list), (QStringList{"Champagne", "Barolo", "Arneis", "Dolcetto"}));
    }

    void journalPrintouts_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("rows");
        // With no rows there is nothing to preset the dates from, and the printout must still open
        // with no lines.
        QTest::newRow("empty journal: both dates empty") << false << ""
                                                         << "" << QStringList{};
        // The preset span runs from the first row as stored to the last one, not from the earliest day.
        QTest::newRow("preset span") << true << "keep"
                                     << "keep" << QStringList{"second", "second again", "last"};
        // Both bounds are inclusive: the two rows of that day are printed, and the days on either
        // side are not.
        QTest::newRow("from equal to to") << true << "2026-02-01"
                                          << "2026-02-01" << QStringList{"second", "second again"};
        // Without bounds the rows come in stored order, not sorted by date.
        QTest::newRow("no bounds") << true << ""
                                   << "" << QStringList{"second", "first", "second again", "last"};
    }
    void journalPrintouts()
    {
        QFETCH(bool, withRows);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, rows);
        Cellar cellar(m_onServer, withRows ? seedJournal : seedCellar);
        // Compared at the end: a journal run must leave the card list's order alone, whereas a
        // card printout passes its own order on to it.
        const QStringList orderBefore = cellar.main().context().cards().sortedBy();
        QString page;
        QDate presetFrom, presetTo;
        bool presetEmpty = false, sortLocked = false;
        const Preview p = cellar.print(Journal, [&](TSelezioneForm& w) {
            // The presets are read before `set` changes them, so they can be checked even in the
            // rows that replace them.
            page = w.activePage();
            presetEmpty = w.dadata->isEmpty() && w.adata->isEmpty();
            presetFrom = w.dadata->date();
            presetTo = w.adata->date();
            sortLocked = !w.selOrder->isEnabled();
            // An empty string clears the box, "keep" leaves the preset, and anything else is read
            // as an ISO date.
            auto set = [](DateEdit* box, const QString& day) {
                if (day.isEmpty())
                    box->clear();
                else if (day != QLatin1String("keep"))
                    box->setDate(QDate::fromString(day, Qt::ISODate));
            };
            set(w.dadata, from);
            set(w.adata, to);
        });
        QCOMPARE(page, QStringLiteral("GIORNALE"));
        QVERIFY(sortLocked);
        if (withRows) {
            QCOMPARE(presetFrom, QDate(2026, 2, 1)); // the first row as stored
            QCOMPARE(presetTo, QDate(2026, 3, 5));
        } else {
            QVERIFY(presetEmpty);
        }
        QVERIFY(p.shown);
        QCOMPARE(p.lines, rows);
        // The journal counts as filtered even in the row without bounds, while the cards and their
        // filter mode stay untouched.
        QVERIFY(p.journalFiltered);
        QVERIFY(!p.cardsFiltered);
        QCOMPARE(p.filterMode, data::FilterMode::None);
        cellar.verifyPutBack("after the journal printout");
        QCOMPARE(cellar.main().context().cards().sortedBy(), orderBefore);
    }

    void aCardPrintoutClearsTheDatesOfAJournalOne()
    {
        Cellar cellar(m_onServer, seedJournal);
        // Run for its effect on the window: it fills both dates with the preset span, giving the
        // next run something to clear.
        cellar.print(Journal);
        bool cleared = false;
        cellar.print(FreeOrder, [&](TSelezioneForm& w) { cleared = w.dadata->isEmpty() && w.adata->isEmpty(); });
        QVERIFY(cleared);
    }

    void aCancelledRunChangesNothing()
    {
        Cellar cellar(m_onServer);
        TMainForm& form = cellar.main();
        // Sorting by group first makes a run that wrongly applied the window's default name order
        // visible in the last check.
        form.context().cards().setSortedBy({"Gruppo"});
        const QStringList order = cardsInOrder(form.context().cards());
        const QString title = form.context().reportComponent().title();
        // The cast relies on the first dialog being the selection window. No second script is
        // queued, since a cancelled run must not reach a preview.
        cellar.modal.scripts = {[](QDialog& d) { static_cast<TSelezioneForm&>(d).cancelButton->click(); }};
        printEntry(form, FreeOrder)->trigger();
        QCOMPARE(cellar.modal.shown.size(), 1); // no preview
        QVERIFY(cellar.box.shown.isEmpty());
        cellar.verifyPutBack("after a cancelled run");
        QCOMPARE(form.context().reportComponent().pageCount(), 0); // no template loaded
        QCOMPARE(form.context().reportComponent().title(), title);
        QCOMPARE(cardsInOrder(form.context().cards()), order);
    }

    void aMissingTemplateStopsTheRunBeforeAnyFilter()
    {
        Cellar cellar(m_onServer);
        TMainForm& form = cellar.main();
        const QStringList order = form.context().cards().sortedBy();
        // Picks an order other than the default, so a run that applied it before looking for the
        // template would be caught by the sortedBy check below.
        cellar.modal.scripts = {confirm([](TSelezioneForm& w) { w.selOrder->setCurrentIndex(1); })};
        printEntry(form, NoTemplate)->trigger();
        QCOMPARE(cellar.modal.shown.size(), 1);
        QCOMPARE(cellar.box.shown.size(), 1);
        const QString message = cellar.box.shown.first().text;
        QVERIFY2(message.contains("assente.frf"), qPrintable(message));
        cellar.verifyPutBack("after a missing template");
        QCOMPARE(form.context().cards().sortedBy(), order);
    }

    // The catalogue names its templates inside the data directory: a name
    // that leads out of it is not looked for, though a template is there.
    void aTemplateOutsideTheDataDirectoryIsNotFound_data()
    {
        // A prefix for the template name, except that "/" stands for the full path of the file.
        QTest::addColumn<QString>("how");
        QTest::newRow("up a folder") << "../";
        QTest::newRow("up a folder, Windows' way") << "..\\";
        QTest::newRow("into a folder and up two") << "archivi/../../";
        QTest::newRow("absolute") << "/";
    }
    void aTemplateOutsideTheDataDirectoryIsNotFound()
    {
        QFETCH(QString, how);
        // Only its name is used: the last six characters of a QTemporaryDir path are random, which
        // gives a file name of ten characters unlikely to clash in the shared parent folder.
        QTemporaryDir elsewhere;
        // Beside the data directory, under a name short enough for the
        // catalogue's column.
        const QString name = elsewhere.path().right(6) + ".frf";
        // Declared before the Cellar because its seed fills them in, while the guard and the skip
        // below still need them.
        QString outside, named;
        Cellar cellar(m_onServer, [&](TempDataDir& dir) {
            seedCellar(dir);
            outside = QFileInfo(dir.path()).path() + "/" + name;
            // A real shipped template is copied, so the file exists and is readable; a refusal can
            // then only come from where it lies.
            QVERIFY(QFile::copy(dir.file("inventario.frf"), outside));
            named = how == "/" ? outside : how + name;
            // A name longer than 30 characters does not fit the catalogue column, so no row is
            // added. The relative forms fit, the longest being 14 + 10 = 24; the absolute one
            // depends on the temporary path.
            if (named.size() <= 30)
                addPrintout(dir, 30, named, "*", "C");
        });
        // The copy lies outside the temporary data directory, so it has to be removed separately.
        // The guard also covers a failed check and the skip, both of which return early.
        const auto removed = qScopeGuard([&] { QFile::remove(outside); });
        // Must come before printEntry: without the row there is no menu entry to trigger.
        if (named.size() > 30)
            QSKIP("the temporary folder's path is longer than the catalogue's column");
        cellar.modal.scripts = {confirm()};
        printEntry(cellar.main(), 30)->trigger();
        QCOMPARE(cellar.modal.shown.size(), 1); // no preview
        QCOMPARE(cellar.box.texts().size(), 1);
        QVERIFY2(cellar.box.texts().first().contains("cannot be found"), qPrintable(cellar.box.texts().first()));
        QCOMPARE(cellar.main().context().reportComponent().pageCount(), 0);
    }

    // A template of the Windows program, as it is or kept by the conversion
    // under a new name, is named in a message that says how to mend it.
    void aWindowsTemplateIsNamedAndNotRun_data()
    {
        QTest::addColumn<QString>("file");   // Tracciato
        QTest::addColumn<QString>("onDisk"); // the Windows program's file in the data directory
        QTest::addColumn<QString>("message");
        // The catalogue name has neither the extension nor the capitals of the file on disk, so
        // both must be bridged to find it, and the message uses the catalogue's spelling.
        QTest::newRow("as it is") << "etichette"
                                  << "ETICHETTE.FRF"
                                  << "The report template etichette.frf was made for the Windows program";
        // Here the named file does not exist; only the kept copy does, and finding it turns a
        // plain "not found" into this message.
        QTest::newRow("kept") << "etichette.frf"
                              << "etichette.old.frf"
                              << "The report template etichette.frf was made for the Windows program and this "
                                 "program cannot read it; it is kept as etichette.old.frf";
    }
    void aWindowsTemplateIsNamedAndNotRun()
    {
        QFETCH(QString, file);
        QFETCH(QString, onDisk);
        QFETCH(QString, message);
        Cellar cellar(m_onServer, [&](TempDataDir& dir) {
            seedCellar(dir);
            QFile old(dir.file(onDisk));
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Enough content to be told from the XML of a readable template; the file is not meant
            // to be a valid one.
            old.write("FRF\x02 labels");
            addPrintout(dir, 30, file, "*", "C");
        });
        cellar.modal.scripts = {confirm()};
        printEntry(cellar.main(), 30)->trigger();
        QCOMPARE(cellar.modal.shown.size(), 1); // no preview
        QCOMPARE(cellar.box.texts().size(), 1);
        QVERIFY2(cellar.box.texts().first().startsWith(message), qPrintable(cellar.box.texts().first()));
        // The first letter is left out so the check holds whether the word is capitalised or not.
        QVERIFY2(cellar.box.texts().first().contains("edraw it in the report designer"),
                 qPrintable(cellar.box.texts().first()));
        cellar.verifyPutBack("after a Windows template");
    }

    // Catalogue rows that cannot be printed as they stand: a message, and the
    // window does not open or nothing is loaded.
    void unsoundCatalogueRows_data()
    {
        QTest::addColumn<int>("printout");
        QTest::addColumn<QString>("badOrder");   // Ordine of an extra ninth sort order, chosen in the window
        QTest::addColumn<QString>("typedOrder"); // text typed into the sort box
        QTest::addColumn<bool>("windowOpens");
        QTest::addColumn<QString>("expected");
        // The first three rows fail on the catalogue entry itself, before the selection window
        // opens. The remaining rows fail on the sort order chosen there, so the window is shown
        // once.
        QTest::newRow("sort setting not *, G or a number") << int(BadSorting) << ""
                                                           << "" << false << "\"X\"";
        QTest::newRow("sort setting naming no sort order") << int(NoSuchOrder) << ""
                                                           << "" << false << "number 9";
        QTest::newRow("kind neither C nor G") << int(BadKind) << ""
                                              << "" << false << "\"Z\"";
        QTest::newRow("sort key that is no column") << int(FreeOrder) << "Colore,Descrizione"
                                                    << "" << true << "'Colore'";
        QTest::newRow("calculated column as a sort key") << int(FreeOrder) << "Pronto"
                                                         << "" << true << "'Pronto'";
        // Read as a single key, the direction becomes an unknown word. ByPrice shows the accepted
        // form, with the column name quoted.
        QTest::newRow("unquoted key and direction") << int(FreeOrder) << "Prezzo_Ven DESC"
                                                    << "" << true << "'DESC'";
        QTest::newRow("sort box text typed, not chosen") << int(FreeOrder) << ""
                                                         << "By colour" << true << "By colour";
    }
    void unsoundCatalogueRows()
    {
        QFETCH(int, printout);
        QFETCH(QString, badOrder);
        QFETCH(QString, typedOrder);
        QFETCH(bool, windowOpens);
        QFETCH(QString, expected);
        Cellar cellar(m_onServer, [&](TempDataDir& dir) {
            seedCellar(dir);
            // Takes ID 9, the first after the eight shipped orders. It is added only when a bad
            // order is given, so the row for NoSuchOrder still finds no order 9.
            if (!badOrder.isEmpty())
                dir.exec("INSERT INTO \"Indici\" (\"ID\", \"Indice\", \"Ordine\") VALUES (9, 'Broken', ?)", {badOrder});
        });
        TMainForm& form = cellar.main();
        const QStringList order = cardsInOrder(form.context().cards());
        cellar.modal.scripts = {confirm([&](TSelezioneForm& w) {
            // Index 8 is the ninth entry, the one inserted above.
            if (!badOrder.isEmpty())
                w.selOrder->setCurrentIndex(8);
            if (!typedOrder.isEmpty())
                w.selOrder->setEditText(typedOrder);
        })};
        printEntry(form, printout)->trigger();
        QCOMPARE(cellar.modal.shown.size(), windowOpens ? 1 : 0);
        QCOMPARE(cellar.box.shown.size(), 1);
        QVERIFY2(cellar.box.shown.first().text.contains(expected), qPrintable(cellar.box.shown.first().text));
        QCOMPARE(form.context().reportComponent().pageCount(), 0);
        cellar.verifyPutBack("after the refused run");
        // The rejected sort order must not have reached the card list either.
        QCOMPARE(cardsInOrder(form.context().cards()), order);
    }

    void anErrorDuringThePreviewStillPutsTheFiltersBack()
    {
        Cellar cellar(m_onServer);
        // The exception leaves from inside the preview, when the filters are set, so they can only
        // be undone by cleanup that also runs while the stack unwinds.
        cellar.modal.scripts = {confirm(), [&](QDialog&) {
                                    // Proves the report's cards really are filtered at this
                                    // moment; without it the final check could pass on a run that
                                    // never set a filter.
                                    QVERIFY(reportCards(cellar.main().context()).filtered());
                                    throw AppError("printer on fire");
                                }};
        printEntry(cellar.main(), FreeOrder)->trigger();
        // The full stop is added on the way to the message box; the exception text has none.
        QCOMPARE(cellar.box.texts(), QStringList{"printer on fire."});
        cellar.verifyPutBack("after a failed preview");
    }
};

// Needs the constructor that takes the engine flag. The .moc include has to stay after the class,
// since Q_OBJECT is used in a source file and the generated code needs the full definition.
ENOCELL_TEST_ON_BOTH_ENGINES(PrintRunTest)

#include "PrintRunTest.moc"
