/*
 * Checks the wine list from its settings to the printed page. The printout tests seed a fixed set
 * of cards, print through the menu entry and look for texts and their order in the captured lines.
 * The window tests work the settings dialog with mouse and keys, then read the settings back from
 * the database or print again, so they check what was stored and not just what the window shows.
 * Scripts for the dialogs have to be in place before an entry is triggered, since the dialogs run
 * inside that call.
 */
#include "PrintTesting.h"
#include "TestMain.h"

#include "data/WineListSettings.h"
#include "maintenance/ManutenzioneForm.h"
#include "printing/CartaViniForm.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Cards of the usual types in both languages, one of a type no section
// gathers, one of no type, and two that the list leaves out.
void seedWineList(TempDataDir& dir)
{
    // The glass price defaults to 0, so only cards given one explicitly are sold by the glass.
    auto card = [&dir](const char* name, const char* type, double stock, bool onList, double price, double glass = 0) {
        addCard(dir, {{"Descrizione", name},
                      {"Tipologia", type},
                      {"Quantita", stock},
                      {"Incarta", onList},
                      {"Prezzo_Ven", price},
                      {"Prezzo_Bic", glass},
                      {"Prezzo_Acq", 3.0},
                      {"Fornitore", "Enodistribuzione"}});
    };
    card("Barolo Cannubi", "Rosso fermo", 4, true, 76.0, 12.0);
    card("Soave Classico", "Bianco", 3, true, 24.5);
    card("Chablis", "White", 2, true, 41.0);
    // The type is written in lower case on purpose of the check: the card is still expected under
    // the sparkling wines.
    card("Franciacorta Brut", "spumante", 6, true, 48.25, 9.0);
    card("Vitovska Macerata", "Orange", 1, true, 33.0);
    card("Vino della casa", "", 9, true, 14.0, 4.0);
    // On the list but with a stock of 0, so it is left out. The next card has stock but is not on
    // the list, so each tests one condition alone.
    card("Amarone Riserva", "Rosso fermo", 0, true, 120.0);
    card("Lambrusco Sorbara", "Rosso fermo", 5, false, 15.0);
}

// Prints the wine list, ID 2, and returns its text lines. The result is empty when the menu has no
// such entry or the preview never opened, and a search in it then finds nothing.
QStringList wineListLines(RunningProgram& running)
{
    printing_test::Preview p;
    // The selection window comes up first and the preview second, so the scripts stand in that
    // order.
    running.modal.scripts = {printing_test::confirm(), printing_test::capture(p, running.main())};
    QAction* entry = printing_test::printEntry(running.main(), 2);
    if (!entry)
        return {};
    entry->trigger();
    return p.lines;
}

// Gives the index of the first line that contains the text, or -1. A part of a line is enough, so
// a name is found even when more is printed beside it.
int at(const QStringList& lines, const QString& text)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(text))
            return i;
    return -1;
}

}

// The printed wine list follows the wine list's settings: its sections in
// their order and language, a type no section gathers in a section of its
// own, the currency and the rounding.
class WineListPrintoutTest : public QObject {
    Q_OBJECT
public:
    // The flag reaches RunningProgram in both printout tests, so the same expectations hold for
    // either kind of database.
    explicit WineListPrintoutTest(bool onServer) : m_onServer(onServer) {}

private:
    bool m_onServer;

private slots:
    void sectionsInTheirOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("order");
        // Within a section the wines go by name: Chablis precedes Soave Classico although it was
        // seeded later. Bianco and White both land under the white wines, and the card without a
        // type comes last, under the other wines.
        QTest::newRow("English") << "english.lng"
                                 << QStringList{"Sparkling wines",   "Franciacorta Brut", "White wines",    "Chablis",
                                                "Soave Classico",    "Red wines",         "Barolo Cannubi", "Orange",
                                                "Vitovska Macerata", "Other wines",       "Vino della casa"};
        QTest::newRow("Italian") << "italiano.lng"
                                 << QStringList{"Bollicine",         "Franciacorta Brut", "Vini bianchi",   "Chablis",
                                                "Soave Classico",    "Vini rossi",        "Barolo Cannubi", "Orange",
                                                "Vitovska Macerata", "Altri vini",        "Vino della casa"};
    }
    void sectionsInTheirOrder()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, order);
        RunningProgram running(
            [&](TempDataDir& dir) {
                seedWineList(dir);
                // QFile::copy does not overwrite an existing file, so the old language.ini has to
                // go first or the language would stay as it was.
                QFile::remove(dir.file("language.ini"));
                QFile::copy(dir.file(language), dir.file("language.ini"));
            },
            {}, m_onServer);
        const QStringList lines = wineListLines(running);
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join(" | ")));
        // Starting at -1 makes one comparison do two jobs: a missing text gives -1, which is not
        // greater than any earlier place, and a text out of order gives too small an index.
        int last = -1;
        for (const QString& text : order) {
            const int here = at(lines, text);
            QVERIFY2(here > last, qPrintable(text + " out of place in: " + lines.join(" / ")));
            last = here;
        }
        // Two wines left off the list, a supplier's name, and the title of a section that has no
        // wine: an empty section prints no heading.
        for (const char* absent : {"Amarone Riserva", "Lambrusco Sorbara", "Enodistribuzione", "Rosé wines"})
            QVERIFY2(at(lines, absent) < 0, absent);
        // A no-break space stands between currency and amount. The line must match as a whole, so
        // the 48.25 also shows that no rounding is applied by default.
        const QString euro = QString::fromUtf8("€") + QChar(0x00A0);
        QVERIFY2(lines.contains(euro + (language == "italiano.lng" ? "48,25" : "48.25")),
                 qPrintable(lines.join(" / ")));
    }

    void settingsChangeTheNextPrintout()
    {
        RunningProgram running(seedWineList, {}, m_onServer);
        data::WineListSettings s = data::loadWineListSettings(running.main().context().database());
        // Index 3 holds the red wines in the default order, so after the move they are at index 0,
        // which the next line relies on.
        s.sections.move(3, 0); // reds first
        s.sections[0].types << "Orange";
        s.currency = "CHF";
        s.currencyAfter = true;
        s.rounding = 1.0;
        // The printout reads its settings from the database, so the changes count only once they
        // are stored.
        data::storeWineListSettings(running.main().context().database(), s);
        const QStringList lines = wineListLines(running);
        QVERIFY(at(lines, "Red wines") < at(lines, "Sparkling wines"));
        // Orange is now one of the red section's types, so its wine moves up with the reds, ahead
        // of the sparkling wines.
        QVERIFY(at(lines, "Vitovska Macerata") < at(lines, "Sparkling wines"));
        QCOMPARE(at(lines, "Orange"), -1); // gathered now: no section of its own
        // 48.25 rounded to whole units gives 48, now with the currency behind the amount.
        QVERIFY2(lines.contains(QString("48") + QChar(0x00A0) + "CHF"), qPrintable(lines.join(" / ")));
        QVERIFY(lines.contains(QString("12") + QChar(0x00A0) + "CHF")); // the glass
    }
};

// The settings window, reached from the maintenance window and the print
// menu, driven as a person does.
class WineListWindowTest : public QObject {
    Q_OBJECT

    static void clickRow(QListWidget* list, int row)
    {
        // The rows of a list widget are drawn in its viewport and visualItemRect uses the
        // viewport's coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // Replaces the text by key presses and not by setText, so the edit sends the signals that it
    // sends for a person's typing.
    static void retype(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

private slots:
    void fromTheMaintenanceWindowEverythingIsStored()
    {
        RunningProgram running(seedWineList);
        running.modal.scripts = {
            [](QDialog& maintenance) {
                auto* button = maintenance.findChild<QPushButton*>("btnCartaVini");
                QVERIFY(button && button->isEnabled());
                // This click brings up the settings window, which the second script then drives
                // while the maintenance window is still open.
                QTest::mouseClick(button, Qt::LeftButton);
            },
            [](QDialog& dialog) {
                auto* w = qobject_cast<TfrmCartaVini*>(&dialog);
                QVERIFY(w);
                // The window starts with six sections, the reds at index 3. The steps below depend
                // on these positions.
                QCOMPARE(w->lstSezioni->count(), 6);
                QCOMPARE(w->lstSezioni->item(3)->text(), QString("Red wines"));
                // Only the type no section gathers is offered.
                QCOMPARE(w->lstSenzaSezione->count(), 1);
                QCOMPARE(w->lstSenzaSezione->item(0)->text(), QString("Orange"));
                clickRow(w->lstSezioni, 3);
                // Three clicks take the reds from 3 to 0. This works only if the selection follows
                // the moved row. At the top the button is then disabled.
                for (int i = 0; i < 3; ++i)
                    QTest::mouseClick(w->btnSezioneSu, Qt::LeftButton);
                QCOMPARE(w->lstSezioni->item(0)->text(), QString("Red wines"));
                QVERIFY(!w->btnSezioneSu->isEnabled());
                QTest::mouseClick(w->btnSezioneNuova, Qt::LeftButton);
                // A new section goes to the end, at index 6 after the six existing ones, and the
                // focus waits in its Italian name.
                QCOMPARE(w->lstSezioni->currentRow(), 6);
                QVERIFY(w->EditNomeIt->hasFocus());
                QTest::keyClicks(w->EditNomeIt, "Vini macerati");
                QTest::keyClick(w->EditNomeIt, Qt::Key_Tab);
                QTest::keyClicks(w->EditNomeEn, "Orange wines");
                QCOMPARE(w->lstSezioni->item(6)->text(), QString("Orange wines"));
                clickRow(w->lstSenzaSezione, 0);
                // The type moves from the list of those without a section to the section selected,
                // which is still the new one.
                QTest::mouseClick(w->btnAggiungiTipologia, Qt::LeftButton);
                QCOMPARE(w->lstSenzaSezione->count(), 0);
                // Control and End put the cursor behind Orange, and Return opens a new line, as
                // each line of the memo is one type.
                QTest::keyClick(w->memoTipologie, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClick(w->memoTipologie, Qt::Key_Return);
                QTest::keyClicks(w->memoTipologie, "Macerato");
                // With the reds moved to the top, the sparkling wines have slipped from row 0 to
                // row 1.
                clickRow(w->lstSezioni, 1); // sparkling, then removed
                QTest::mouseClick(w->btnSezioneElimina, Qt::LeftButton);
                retype(w->EditValuta, "CHF");
                w->cmbPosizioneValuta->setFocus();
                // One step down from the entry shown puts the currency behind the amount, checked
                // below as currencyAfter.
                QTest::keyClick(w->cmbPosizioneValuta, Qt::Key_Down);
                w->cmbArrotondamento->setFocus();
                // End picks the last entry of the list, which is stored as a rounding of 1.
                QTest::keyClick(w->cmbArrotondamento, Qt::Key_End);
                retype(w->EditIndirizzo, "0.0.0.0:8181");
                QTest::mouseClick(w->btnConferma, Qt::LeftButton);
                QVERIFY(!w->isVisible());
            },
        };
        running.main().findChild<QAction*>("Manutenzione1")->trigger();
        // A script is used up when its window opens, so an empty list shows that both windows
        // really came up.
        QVERIFY(running.modal.scripts.isEmpty());
        QCOMPARE(running.modal.shown.size(), 2);
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join(" | ")));
        // Loaded afresh from the database, so the comparisons see what was stored and not what the
        // window held.
        const data::WineListSettings s = data::loadWineListSettings(running.main().context().database());
        QStringList titles;
        for (const auto& section : s.sections)
            titles << section.name("en");
        // Six sections plus the new one less the sparkling wines leaves six, the reds first and
        // the new section last.
        QCOMPARE(titles, QStringList({"Red wines", "White wines", "Rosé wines", "Sweet wines", "Fortified wines",
                                      "Orange wines"}));
        QCOMPARE(s.sections.last().nameItalian, QString("Vini macerati"));
        QCOMPARE(s.sections.last().types, QStringList({"Orange", "Macerato"}));
        QCOMPARE(s.currency, QString("CHF"));
        QVERIFY(s.currencyAfter);
        QCOMPARE(s.rounding, 1.0);
        QCOMPARE(s.address, QString("0.0.0.0:8181"));
    }

    void refusedOrCancelledStoresNothing()
    {
        RunningProgram running;
        // Taken before either visit to the window, to be compared as a whole at the end.
        const data::WineListSettings before = data::loadWineListSettings(running.main().context().database());
        bool stayedOpen = false;
        // One script for each opening of the window: the first meets the refusal and cancels, the
        // second removes a section and leaves by Escape.
        running.modal.scripts = {[&](QDialog& dialog) {
                                     auto* w = qobject_cast<TfrmCartaVini*>(&dialog);
                                     QVERIFY(w);
                                     retype(w->EditIndirizzo, "cantina.local");
                                     QTest::mouseClick(w->btnConferma, Qt::LeftButton);
                                     // Has to be noted here, between the refused confirmation and
                                     // the cancel that closes the window.
                                     stayedOpen = w->isVisible();
                                     QTest::mouseClick(w->btnAnnulla, Qt::LeftButton);
                                 },
                                 [](QDialog& dialog) {
                                     auto* w = qobject_cast<TfrmCartaVini*>(&dialog);
                                     QVERIFY(w);
                                     // Read afresh: the refused address is gone.
                                     QCOMPARE(w->EditIndirizzo->text(), QString("127.0.0.1:8080"));
                                     clickRow(w->lstSezioni, 0);
                                     QTest::mouseClick(w->btnSezioneElimina, Qt::LeftButton);
                                     QTest::keyClick(w, Qt::Key_Escape);
                                 }};
        QAction* entry = running.main().findChild<QAction*>("CartaVini1");
        QVERIFY(entry);
        entry->trigger();
        QVERIFY(stayedOpen);
        // One message over the whole first visit: the refusal, which names the address. Cancelling
        // adds none.
        QCOMPARE(running.box.shown.size(), 1);
        QVERIFY2(running.box.texts().first().contains("cantina.local"), qPrintable(running.box.texts().first()));
        // Opens the window a second time from the same entry, which runs the second script.
        entry->trigger();
        QCOMPARE(data::loadWineListSettings(running.main().context().database()), before);
    }

    // The code for the tables sends guests to the address the settings give
    // while the page is off, and a new address stored in the window is the
    // one the next code carries.
    void tableCodeFollowsTheStoredAddress()
    {
        RunningProgram running;
        // Each call sets the scripts anew and prints entry 9, so it can be used before and after
        // the change of address.
        auto codeLines = [&running] {
            printing_test::Preview p;
            running.modal.scripts = {printing_test::confirm(), printing_test::capture(p, running.main())};
            QAction* entry = printing_test::printEntry(running.main(), 9);
            if (entry)
                entry->trigger();
            return p.lines;
        };
        QVERIFY2(codeLines().contains("http://127.0.0.1:8080/"), qPrintable(codeLines().join(" / ")));
        running.modal.scripts = {[](QDialog& dialog) {
            auto* w = qobject_cast<TfrmCartaVini*>(&dialog);
            QVERIFY(w);
            retype(w->EditIndirizzo, "127.0.0.1:8181");
            QTest::mouseClick(w->btnConferma, Qt::LeftButton);
        }};
        // Returns once the window has closed, so the new address is stored before the next code is
        // printed.
        running.main().findChild<QAction*>("CartaVini1")->trigger();
        const QStringList lines = codeLines();
        QVERIFY2(lines.contains("http://127.0.0.1:8181/"), qPrintable(lines.join(" / ")));
        // The new address must replace the old one, not stand beside it.
        QVERIFY(!lines.contains("http://127.0.0.1:8080/"));
    }
};

// The printout class takes the onServer flag in its constructor. The window class has no such
// constructor and is registered plainly.
ENOCELL_TEST_ON_BOTH_ENGINES(WineListPrintoutTest)
ENOCELL_TEST(WineListWindowTest)
#include "WineListTest.moc"
