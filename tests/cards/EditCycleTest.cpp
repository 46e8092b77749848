/*
 * Drives the card window through its edit cycle, from New or Modify to Confirm, Cancel or another
 * way out, and checks both what the window shows and what the database then holds. Each test
 * starts its own program on the two cards of twoCards and works inside the script given to open,
 * which closes the window at its end if the script has not. Closing is itself a way out that can
 * store an edit, so a script that leaves one open is testing that, and the others confirm or
 * cancel first.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// The two cards differ where the tests need it: Barolo has no stock and a selling price of its
// own, Soave has six bottles and no selling price.
void twoCards(TempDataDir& dir)
{
    // Unlike the markup of 2 on both cards, so a new card's 2.5 can only be the default.
    dir.exec("UPDATE Configurazione SET Ricarico = 2.5");
    // 45 is not the 40 that 20 × 2 gives, so a recompute that should not happen would show.
    addCard(dir, {{"Codice", "B1"},
                  {"Descrizione", "Barolo"},
                  {"Prezzo_Acq", 20.0},
                  {"Ricarico", 2.0},
                  {"Prezzo_Ven", 45.0},
                  {"Quantita", 0}});
    addCard(dir, {{"Codice", "S1"}, {"Descrizione", "Soave"}, {"Prezzo_Acq", 5.0}, {"Ricarico", 2.0}, {"Quantita", 6}});
}

// The name of the page in front: SINGOLO shows one card, LISTA the grid.
QString page(const CardWindow& w) { return w.find<QStackedWidget>("Notebook1")->currentWidget()->objectName(); }

// Confirm is visible only during an edit. A widget in a closed window is never visible, so this
// tells something only inside the script of open.
bool editLayout(const CardWindow& w) { return w.find("btnConferma")->isVisible(); }

// What an edit disables and its end enables again. Search and the card's own buttons are left out
// because they stay usable.
const char* const kToolBar[] = {"btnEsci", "btnNew", "btnModify", "btnDelete", "btnfind", "DBNav"};

}

// New, Modify, Confirm, Cancel, recompute, the two pages and closing.
class EditCycleTest : public QObject {
    Q_OBJECT

private slots:
    // Purchase price 4 and the default markup 2.5 give 10, which fills an empty or zero price; a
    // typed 9 stays 9.
    void confirmFillsAnEmptySellingPriceOnly_data()
    {
        QTest::addColumn<QString>("typedPrice");
        QTest::addColumn<double>("stored");
        QTest::newRow("empty: purchase price times markup") << QString() << 10.0;
        QTest::newRow("typed price kept") << QStringLiteral("9") << 9.0;
        QTest::newRow("zero counts as empty") << QStringLiteral("0") << 10.0;
    }
    void confirmFillsAnEmptySellingPriceOnly()
    {
        QFETCH(QString, typedPrice);
        QFETCH(double, stored);
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            QVERIFY(editLayout(w));
            // The markup is in the new record before anything is typed; the price worked out at
            // Confirm depends on it.
            QCOMPARE(w.cards().field("Ricarico").asFloat(), 2.5); // the default markup
            w.type("EditDESCRIZION", "Lugana");
            w.type("EditPrezzoAcq", "4,00");
            // The first row leaves the box untouched, rather than typing an empty text into it.
            if (!typedPrice.isEmpty())
                w.type("EditPrezzoVen", typedPrice);
            w.click("btnConferma");
            QVERIFY(!editLayout(w));
            QCOMPARE(page(w), QStringLiteral("SINGOLO"));
        });
        QVERIFY(w.run.box.shown.isEmpty());
        QCOMPARE(w.stored("SELECT Prezzo_Ven FROM Schede WHERE Descrizione = 'Lugana'").toDouble(), stored);
        QCOMPARE(w.stored("SELECT Prezzo_Acq FROM Schede WHERE Descrizione = 'Lugana'").toDouble(), 4.0);
    }

    void aCardWithoutDescriptionIsRefusedUntilItHasOne()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            w.type("EditPrezzoAcq", "4");
            w.click("btnConferma");
            QCOMPARE(w.run.box.shown.size(), 1);
            QCOMPARE(w.run.box.shown.first().kind, MessageBox::Kind::Warning);
            QCOMPARE(w.run.box.shown.first().text, "   " + w.run.main().context().traduci("[MSG_OBB_DESCR]") + "   ");
            QVERIFY(editLayout(w));
            // Counted by SQL, so a refused card must not have reached the database.
            QCOMPARE(w.cardCount(), 2);
            // The default price was set before the check and stays.
            QCOMPARE(w.cards().field("Prezzo_Ven").asFloat(), 10.0);
            // Still the same new card: the refusal kept the edit open with what was typed, so only
            // the name is missing.
            w.type("EditDESCRIZION", "Lugana");
            w.click("btnConferma");
            QVERIFY(!editLayout(w));
        });
        QCOMPARE(w.cardCount(), 3);
        QCOMPARE(w.stored("SELECT Prezzo_Ven FROM Schede WHERE Descrizione = 'Lugana'").toDouble(), 10.0);
    }

    void cancelDiscardsANewCardAndAChange()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            w.type("EditDESCRIZION", "Lugana");
            w.click("btnAnnulla");
            QVERIFY(!editLayout(w));
            // The abandoned card must be gone from the open table, not just absent from the
            // database.
            QCOMPARE(w.cards().recordCount(), 2);
            // Cancelling New has gone back to Barolo, which is the card Modify now changes.
            w.click("btnModify");
            w.type("EditDESCRIZION", "Barolo Riserva");
            w.click("btnAnnulla");
            QCOMPARE(w.text("EditDESCRIZION"), QStringLiteral("Barolo"));
        });
        QCOMPARE(w.cardCount(), 2);
        QCOMPARE(w.stored("SELECT count(*) FROM Schede WHERE Descrizione = 'Barolo'").toInt(), 1);
    }

    void escapeCancelsAnEditAndClosesOtherwise()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell& window) {
            w.click("btnModify");
            w.type("EditDESCRIZION", "Barolo Riserva");
            // The key goes to the box still holding the unsaved text; the first Escape must drop
            // that text and leave the window open.
            QTest::keyClick(w.find("EditDESCRIZION"), Qt::Key_Escape);
            QVERIFY(window.isVisible());
            QVERIFY(!editLayout(w));
            QCOMPARE(w.text("EditDESCRIZION"), QStringLiteral("Barolo"));
            // With no edit left to cancel, the same key in the same box closes the window.
            QTest::keyClick(w.find("EditDESCRIZION"), Qt::Key_Escape);
            QVERIFY(!window.isVisible());
        });
        QCOMPARE(w.stored("SELECT count(*) FROM Schede WHERE Descrizione = 'Barolo'").toInt(), 1);
    }

    void modifyDisablesTheToolBarAndFocusesTheCode()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell& window) {
            // QApplication::focusWidget(), compared below, needs the window to be the active one.
            window.activateWindow();
            for (const char* name : kToolBar)
                QVERIFY2(w.find(name)->isEnabled(), name);
            QVERIFY(!w.find("btnAnnulla")->isVisible());
            // Starting from the list shows that Modify itself brings the card page to the front.
            w.click("btnfind");
            QCOMPARE(page(w), QStringLiteral("LISTA"));
            w.click("btnModify");
            QCOMPARE(page(w), QStringLiteral("SINGOLO"));
            QVERIFY(editLayout(w) && w.find("btnAnnulla")->isVisible());
            for (const char* name : kToolBar)
                QVERIFY2(!w.find(name)->isEnabled(), name);
            QCOMPARE(QApplication::focusWidget(), w.find("EditCODICE"));
            QVERIFY(!w.find<QLineEdit>("EditCODICE")->isReadOnly());
            // Search and the buttons of the card stay usable.
            for (const char* name : {"ricerca", "SpeedButton2", "SpeedButton3", "BitBtn1", "BitBtn2", "SpeedButton1"})
                QVERIFY2(w.find(name)->isEnabled(), name);
            w.click("btnAnnulla");
            for (const char* name : kToolBar)
                QVERIFY2(w.find(name)->isEnabled(), name);
            // Outside an edit the code can be read but not typed over.
            QVERIFY(w.find<QLineEdit>("EditCODICE")->isReadOnly());
        });
    }

    void recomputeWorksOnlyWhileEditing()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell&) {
            // If this worked while browsing, Barolo's 45 would become 20 × 2 = 40.
            w.click("SpeedButton1"); // browsing: nothing
            QCOMPARE(w.cards().field("Prezzo_Ven").asFloat(), 45.0);
            QVERIFY(!w.cards().isEditing());
            QTest::keyClick(w.find("EditCODICE"), Qt::Key_F2); // Modify
            w.type("EditPrezzoVen", "99");
            w.type("EditRicarico", "3");
            // 20 × 3 = 60 replaces the 99; unlike Confirm, this button does not spare a price
            // already there.
            w.click("SpeedButton1"); // overwrites what was typed, with the markup just typed
            QCOMPARE(w.text("EditPrezzoVen"), QStringLiteral("60"));
            QTest::keyClick(w.find("EditPrezzoVen"), Qt::Key_S, Qt::ControlModifier); // Confirm
            QVERIFY(!editLayout(w));
        });
        QCOMPARE(w.stored("SELECT Prezzo_Ven FROM Schede WHERE Descrizione = 'Barolo'").toDouble(), 60.0);
    }

    void doubleClickInTheListShowsThatCard()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell&) {
            w.click("btnfind");
            auto* grid = w.find<DBGrid>("schedeGrid");
            // Row 1 is the second card, Soave. visualRect answers in viewport coordinates, which
            // is why the mouse events below go to the viewport and not to the grid.
            const QRect second = grid->visualRect(grid->model()->index(1, 1));
            // A click, then the double click that follows it (sent as the
            // platform would: QTest's own double click misses item views).
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
            const QPointF at = second.center();
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &twice);
            QCOMPARE(page(w), QStringLiteral("SINGOLO"));
            QCOMPARE(w.text("EditDESCRIZION"), QStringLiteral("Soave"));
            QVERIFY(!editLayout(w));
            // The double click changes the page and the current card but must not start a Modify.
            QVERIFY(!w.cards().isEditing());
        });
    }

    void deleteWorksFromEitherPageThroughTheGuard()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell&) {
            w.click("btnfind");
            w.cards().last(); // Soave, six bottles in stock: refused
            w.click("btnDelete");
            QCOMPARE(w.cards().recordCount(), 2);
            QCOMPARE(page(w), QStringLiteral("LISTA"));
            w.cards().first(); // Barolo, none in stock: asked, answered No, then Yes
            // No answer is scripted yet, so the question counts as refused and the card stays.
            w.click("btnDelete");
            QCOMPARE(w.cards().recordCount(), 2);
            w.run.box.answers = {true};
            w.click("btnDelete");
            QCOMPARE(w.cards().recordCount(), 1);
            QCOMPARE(page(w), QStringLiteral("LISTA"));
        });
        QCOMPARE(w.cardCount(), 1);
        QCOMPARE(w.stored("SELECT Descrizione FROM Schede").toString(), QStringLiteral("Soave"));
        // One refusal for Soave's stock and two questions for Barolo.
        QCOMPARE(w.run.box.shown.size(), 3);
    }

    // Search, clear and Enter in the search box end the edit through Confirm;
    // the navigator, its keys and the list are out of reach while editing.
    void everyWayOutOfAnEditConfirmsOrIsRefused_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<bool>("modify");
        QTest::addColumn<bool>("named");
        // The flag says whether the way goes through Confirm. First, Prior, Next and Last are also
        // the object names of the navigator's buttons, by which the test finds them, so they can't
        // be reworded freely.
        const std::pair<const char*, bool> ways[] = {
            {"search button", true}, {"clear button", true}, {"Enter in search", true},
            {"First", false},        {"Prior", false},       {"Next", false},
            {"Last", false},         {"next key", false},    {"list", false},
        };
        // Nine ways, each from New and Modify, with and without a name, make 36 rows.
        for (const auto& [way, confirms] : ways)
            for (bool modify : {false, true})
                for (bool named : {true, false})
                    QTest::addRow("%s, %s, %s", way, modify ? "Modify" : "New", named ? "named" : "unnamed")
                        << QString::fromLatin1(way) << confirms << modify << named;
    }
    void everyWayOutOfAnEditConfirmsOrIsRefused()
    {
        QFETCH(QString, way);
        QFETCH(bool, confirms);
        QFETCH(bool, modify);
        QFETCH(bool, named);
        CardWindow w(twoCards);
        const auto codeX9 = [&] { return w.stored("SELECT count(*) FROM Schede WHERE Codice = 'X9'").toInt(); };
        w.open([&](TfrmEnocell&) {
            w.cards().next(); // Soave: the navigator can go either way
            w.click(modify ? "btnModify" : "btnNew");
            w.type("EditCODICE", "X9");
            // Under Modify the empty text wipes out Soave's name, so both kinds of edit can lack
            // one.
            w.type("EditDESCRIZION", named ? "Lugana" : "");
            if (way == "search button")
                w.click("SpeedButton2");
            else if (way == "clear button")
                w.click("SpeedButton3");
            else if (way == "Enter in search")
                QTest::keyClick(w.find("ricerca"), Qt::Key_Return);
            else if (way == "next key")
                QTest::keyClick(w.find("EditDESCRIZION"), Qt::Key_PageDown, Qt::ControlModifier);
            else if (way == "list")
                w.click("btnfind");
            else
                QTest::mouseClick(w.find("DBNav")->findChild<QAbstractButton*>(way), Qt::LeftButton);
            // An edit is stored only if the way confirms and the card has a name; in the other
            // cases it must still be open, on the card page, with the code editable.
            const bool stored = confirms && named;
            QCOMPARE(editLayout(w), !stored);
            QCOMPARE(page(w), QStringLiteral("SINGOLO"));
            QCOMPARE(w.find<QLineEdit>("EditCODICE")->isReadOnly(), stored);
            QCOMPARE(codeX9(), stored ? 1 : 0);
            // A stored New makes three cards; a stored Modify turns Soave into X9 and leaves two.
            QCOMPARE(w.cardCount(), stored && !modify ? 3 : 2);
            // Only a Confirm without a name brings a message; the ways out of reach do nothing,
            // silently.
            QCOMPARE(w.run.box.shown.size(), confirms && !named ? 1 : 0);
            if (confirms && !named)
                QCOMPARE(w.run.box.shown.first().text,
                         "   " + w.run.main().context().traduci("[MSG_OBB_DESCR]") + "   ");
            // Otherwise open would close the window on a pending edit, and closing stores a named
            // card: X9 would then turn up in the counts below.
            if (!stored)
                w.click("btnAnnulla");
        });
        const bool stored = confirms && named;
        QCOMPARE(codeX9(), stored ? 1 : 0);
        QCOMPARE(w.cardCount(), stored && !modify ? 3 : 2);
        // S1 disappears only when a Modify was stored over it; a New, or an edit cancelled, leaves
        // Soave as it was.
        QCOMPARE(w.stored("SELECT count(*) FROM Schede WHERE Descrizione = 'Soave' AND Codice = 'S1'").toInt(),
                 stored && modify ? 0 : 1);
        if (stored)
            QCOMPARE(w.stored("SELECT Descrizione FROM Schede WHERE Codice = 'X9'").toString(),
                     QStringLiteral("Lugana"));
    }

    void showingFiltersAndClosingEndsTheEdit()
    {
        CardWindow w(twoCards);
        w.open([&](TfrmEnocell&) {
            QCOMPARE(w.run.main().context().cardFilterMode(), data::FilterMode::CardSearch);
            QVERIFY(w.cards().filtered());
            w.click("btnModify");
            // The focus is still in the box, so closing has to take over this last text before it
            // stores the card.
            w.type("EditDESCRIZION", "Barolo Riserva"); // not yet left
            // the close box, through the open script's end
        });
        // Closing takes the search filter off the card table, which the main program's context
        // goes on holding, and ends the edit by storing it.
        QCOMPARE(w.run.main().context().cardFilterMode(), data::FilterMode::None);
        QVERIFY(!w.cards().filtered());
        QVERIFY(!w.cards().isEditing());
        QCOMPARE(w.stored("SELECT count(*) FROM Schede WHERE Descrizione = 'Barolo Riserva'").toInt(), 1);
        // The second showing must not inherit the edit left open by the first: it starts browsing,
        // on the card page.
        w.open([&](TfrmEnocell&) {
            QVERIFY(!editLayout(w));
            QCOMPARE(page(w), QStringLiteral("SINGOLO"));
            // From the list, so that New has to turn to the card page as Modify does.
            w.click("btnfind");
            w.click("btnNew"); // nothing typed: abandoned on closing
            QCOMPARE(page(w), QStringLiteral("SINGOLO"));
        });
        // An untouched new card is dropped without a trace, whereas the changed Barolo above was
        // stored.
        QCOMPARE(w.cardCount(), 2);
        // Leaving by the window's own button must take the filter off just as the close box does.
        w.open([&](TfrmEnocell& window) {
            w.click("btnEsci");
            QVERIFY(!window.isVisible());
        });
        QCOMPARE(w.run.main().context().cardFilterMode(), data::FilterMode::None);
    }
};

ENOCELL_TEST(EditCycleTest)
#include "EditCycleTest.moc"
