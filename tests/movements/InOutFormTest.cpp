/*
 * Works the load and unload window as a user would, with typing, clicks and keys, and checks the
 * journal row and the card that a movement leaves behind. A test fills a small cellar, starts a
 * session on one of the two database engines and passes openWindow a script that runs while the
 * window is shown. Checks inside the script look at the boxes, buttons and focus; those after it
 * read the stored rows. Cards are picked by row number or search text, so the expected figures
 * depend on the cellar's names, order, stocks and prices.
 */
#include "MovementSession.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include <optional>

#include "cards/EnocellForm.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "movements/InOutForm.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTest>

namespace {

// Looks a child up by object name at any depth and ends the whole test run if it is absent, so
// callers use the result without a null check. A child of another type than T counts as absent.
template <typename T = QWidget>
T* part(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("the window has no %s", name);
    return found;
}

CurrencyEdit* box(QWidget& w, const char* name) { return part<CurrencyEdit>(w, name); }
QPushButton* button(QWidget& w, const char* name) { return part<QPushButton>(w, name); }

// A small cellar, in the list's order (by name).
struct Cellar {
    // The ids stay 0 until fill() has run. The tests call fill() from the session's setup step, so
    // the Cellar has to be declared before the session and its ids used only after it.
    qint64 barbera = 0, barolo = 0, soave = 0;
    void fill(const TempDataDir& dir)
    {
        barbera = addCard(dir, {{"Codice", "BAR-16"},
                                {"Descrizione", "Barbera d'Alba"},
                                {"Anno", "2021"},
                                {"Quantita", 6},
                                {"Prezzo_Acq", 3},
                                {"Prezzo_Ven", 6.5},
                                {"Ricarico", 2}});
        barolo = addCard(dir, {{"Codice", "BRL-19"},
                               {"Descrizione", "Barolo Cannubi"},
                               {"Anno", "2019"},
                               {"Quantita", 5},
                               {"Prezzo_Acq", 4},
                               {"Prezzo_Ven", 9},
                               {"Ricarico", 2},
                               {"Ultimo_carico", "2025-11-02"}});
        // No Quantita is given, so this card stands for an empty stock: loading one bottle brings
        // it to 1, and unloading one is refused.
        soave = addCard(dir, {{"Codice", "SOA-22"},
                              {"Descrizione", "Soave Classico"},
                              {"Anno", "2022"},
                              {"Prezzo_Acq", 2},
                              {"Prezzo_Ven", 5},
                              {"Ricarico", 2.5}});
    }
};

const QDateTime kToday(QDate(2026, 3, 10), QTime(0, 0)); // the running program's clock, the day alone

// A stored date as the program reads it, whichever engine stored it.
QDateTime day(const QVariant& stored) { return db::fromDays(db::storedToDays(stored)); }

// Every change of a card refused by the database, as a failing disk or a
// lost server would refuse it, in each engine's words.
void refuseCardUpdates(const TempDataDir& dir)
{
    // PostgreSQL needs a trigger function first and then a trigger that calls it, while SQLite
    // holds the body in the trigger itself. Both raise the same words, so a test can look for one
    // message on either engine.
    if (dir.onServer()) {
        dir.exec("CREATE FUNCTION refuse_card_update() RETURNS trigger LANGUAGE plpgsql AS "
                 "$$ BEGIN RAISE EXCEPTION 'the card is locked'; END $$");
        dir.exec("CREATE TRIGGER refuse_card_update BEFORE UPDATE ON \"Schede\" "
                 "FOR EACH ROW EXECUTE FUNCTION refuse_card_update()");
    } else {
        dir.exec("CREATE TRIGGER refuse_card_update BEFORE UPDATE ON \"Schede\" "
                 "BEGIN SELECT RAISE(ABORT, 'the card is locked'); END");
    }
}

void allowCardUpdates(const TempDataDir& dir)
{
    // In PostgreSQL a trigger name belongs to its table, which must be named in the drop; SQLite
    // takes the trigger name alone. The server's function stays defined, but nothing calls it any
    // more.
    dir.exec(dir.onServer() ? "DROP TRIGGER refuse_card_update ON \"Schede\"" : "DROP TRIGGER refuse_card_update");
}

}

// The engine is fixed at construction and handed to each session, so the same tests run on the
// file and on the server. Expected values must therefore hold for both; stored dates go through
// day() for that reason.
class InOutFormTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit InOutFormTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void showsItsComponentsTranslatedAndInKeyboardOrder()
    {
        MovementSession s({}, {}, m_onServer);
        // A failed check inside such a script by default returns from the lambda alone, so the
        // checks after openWindow still run.
        s.openWindow([](TfrmInOut& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Load and unload"));
            QCOMPARE(w.size(), QSize(406, 306));
            QCOMPARE(part<QGroupBox>(w, "GroupBox2")->title(), QStringLiteral(" Search "));
            QCOMPARE(part<QLabel>(w, "Label1")->text(), QStringLiteral("Purchase price"));
            QCOMPARE(part<QLabel>(w, "Label3")->text(), QStringLiteral("Quantity"));
            QCOMPARE(button(w, "BitBtn1")->text(), QStringLiteral("Load"));
            QCOMPARE(button(w, "BitBtn2")->text(), QStringLiteral("Unload"));

            auto* grid = part<DBGrid>(w, "DBGrid1");
            QStringList titles;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(titles, QStringList({"Wine name", "Vintage", "Producer", "Alcohol %", "Code", "Supplier", "Group",
                                          "Grape variety", "Type", "Cellar position", "Quantity", "Purchase price",
                                          "Selling price", "Reorder level", "Last movement", "Due date"}));
            QCOMPARE(grid->columnWidth(0), 228);
            QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
            // The chosen row must look the same whether or not the window is the active one; many
            // styles use a paler colour for the inactive case.
            QCOMPARE(grid->palette().color(QPalette::Inactive, QPalette::Highlight),
                     grid->palette().color(QPalette::Active, QPalette::Highlight));

            QStringList order;
            QWidget* at = part(w, "ckdescrizione");
            for (int i = 0; i < 7; ++i, at = at->nextInFocusChain()) {
                // The focus chain also holds unnamed helper widgets and ones that take no focus,
                // such as labels, and these are stepped over. The loop's own step moves past the
                // widget just recorded, so no name is taken twice in a row.
                while (!at->objectName().size() || at->focusPolicy() == Qt::NoFocus)
                    at = at->nextInFocusChain();
                order << at->objectName();
            }
            QCOMPARE(order, QStringList({"ckdescrizione", "DBGrid1", "PrAcq", "PrVen", "Quant", "BitBtn1", "BitBtn2"}));
        });
    }

    void showAndCloseStepsHoldTheFilterInModeM()
    {
        MovementSession s({}, {}, m_onServer);
        // Left empty until the script runs, so a window that was never shown fails the comparison
        // instead of passing on some default mode.
        std::optional<data::FilterMode> modeWhileShown;
        bool filteredWhileShown = false;
        s.openWindow([&](TfrmInOut& w) {
            modeWhileShown = s.main().context().cardFilterMode();
            filteredWhileShown = w.cardView().filtered();
        });
        QCOMPARE(modeWhileShown, data::FilterMode::MovementSearch);
        QVERIFY(filteredWhileShown);
        QCOMPARE(s.main().context().cardFilterMode(), data::FilterMode::None);
        // The form object outlives its closing, which is why its view can still be asked here
        // whether the filter is gone.
        QVERIFY(!s.program->frmInOut->cardView().filtered());
    }

    // The window lists the cards in the card list's order, and searches and
    // moves through a view of its own: the card list of the other windows
    // keeps its card, its order and all its cards, and shows the stock the
    // movement left.
    void theWindowLeavesTheCardListAsItWas()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        db::Table& list = s.main().context().cards();
        // An order opposite to the usual one, with the list resting on its last card, makes a
        // disturbance visible: if the window moved or sorted this list, the checks below would
        // find another order or card.
        list.setSortedBy({"Descrizione DESC"});
        QVERIFY(list.locate("Descrizione", QStringLiteral("Barbera d'Alba")));
        s.openWindow([&](TfrmInOut& w) {
            // In descending order the Soave comes first, and the window's view stands there
            // although the shared list stands on the Barbera.
            QCOMPARE(w.cardView().field("Descrizione").asString(), QStringLiteral("Soave Classico")); // in its order
            drive::type(part(w, "ckdescrizione"), "baro");
            QCOMPARE(w.cardView().recordCount(), 1);
            drive::type(box(w, "Quant"), "2");
            drive::click(button(w, "BitBtn1"));
            QCOMPARE(list.field("Descrizione").asString(), QStringLiteral("Barbera d'Alba"));
        });
        QVERIFY(!list.filtered());
        QCOMPARE(list.recordCount(), 3);
        QCOMPARE(list.sortedBy(), QStringList{"Descrizione DESC"});
        QCOMPARE(list.field("Descrizione").asString(), QStringLiteral("Barbera d'Alba"));
        QVERIFY(list.locate("ID", c.barolo));
        // Read through the shared list itself, 5 + 2 = 7 shows that the list took in the movement
        // made through the window's separate view; the next line checks the stored card.
        QCOMPARE(list.field("Quantita").asFloat(), 7.0);
        QCOMPARE(s.card(c.barolo, "Quantita").toDouble(), 7.0);
    }

    void eachSearchJudgesByTheTextItsOwnWindowGaveIt()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        db::Table& cards = s.main().context().cards();
        TfrmEnocell& cardWindow = *s.program->frmEnocell;
        // The first opening of the card window leaves its own filter text at "soave", so the
        // movement window is tested beside a second search that holds something different.
        s.modal.scripts << [&](QDialog&) {
            drive::type(cardWindow.ricerca, "soave");
            drive::click(part(cardWindow, "SpeedButton2"));
            QCOMPARE(cards.recordCount(), 1);
            cardWindow.close();
        };
        s.main().ArchivioClick();

        s.openWindow([&](TfrmInOut& w) {
            auto* search = part<QLineEdit>(w, "ckdescrizione");
            db::Table& listed = w.cardView();
            drive::type(search, "bar");
            QCOMPARE(listed.recordCount(), 2);
            // The card window's box, typed into while it is hidden, is that
            // window's alone.
            cardWindow.ricerca->setText("barolo");
            listed.first();
            QCOMPARE(listed.recordCount(), 2);
            // The box changed behind the window's back: the list is still
            // judged by the text the window gave its filter.
            {
                // With its signals blocked the box changes its text unheard by the window. The
                // inner braces end the block before the typing further down, which must be heard
                // again.
                const QSignalBlocker unheard(search);
                search->setText("soave");
            }
            listed.first();
            // A filter that read the box afresh would find "soave" and list one card; two cards
            // show that it still works with "bar".
            QCOMPARE(listed.recordCount(), 2);
            QCOMPARE(listed.field("Descrizione").asString(), QStringLiteral("Barbera d'Alba"));
            drive::type(search, "soave");
            QCOMPARE(listed.recordCount(), 1);
        });

        // The card window opens on what its own box was given.
        s.modal.scripts << [&](QDialog&) {
            // The text "barolo" was put into this box while its window was hidden, and it replaces
            // the earlier "soave" at this opening.
            QCOMPARE(cards.recordCount(), 1);
            QCOMPARE(cards.field("Descrizione").asString(), QStringLiteral("Barolo Cannubi"));
            cardWindow.close();
        };
        s.main().ArchivioClick();
    }

    // The load of 0 and the signs: what the journal row says and what the card keeps.
    void movementsWriteTheJournalAndTheCard_data()
    {
        // quantity is the text typed, journalQuantity the signed number stored. A load stores the
        // number as typed and an unload its opposite, and the stock changes by the stored number:
        // an unload of -2 stores 2, and 5 + 2 = 7. An empty stock or an empty quantity counts as
        // 0, and a movement of 0 still writes its journal row.
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QVariant>("stockBefore");
        QTest::addColumn<double>("journalQuantity");
        QTest::addColumn<double>("stockAfter");
        QTest::newRow("load") << true << "3" << QVariant(5) << 3.0 << 8.0;
        QTest::newRow("load onto an empty stock") << true << "2" << QVariant() << 2.0 << 2.0;
        QTest::newRow("load of 0") << true << "0" << QVariant(5) << 0.0 << 5.0;
        QTest::newRow("load with an empty quantity") << true << "" << QVariant(5) << 0.0 << 5.0;
        QTest::newRow("unload") << false << "2" << QVariant(5) << -2.0 << 3.0;
        QTest::newRow("unload of exactly the stock") << false << "5" << QVariant(5) << -5.0 << 0.0;
        QTest::newRow("negative load") << true << "-2" << QVariant(5) << -2.0 << 3.0;
        QTest::newRow("negative unload") << false << "-2" << QVariant(5) << 2.0 << 7.0;
        QTest::newRow("half bottles") << true << "1,5" << QVariant(5) << 1.5 << 6.5;
    }
    void movementsWriteTheJournalAndTheCard()
    {
        QFETCH(bool, load);
        QFETCH(QString, quantity);
        QFETCH(QVariant, stockBefore);
        QFETCH(double, journalQuantity);
        QFETCH(double, stockAfter);

        Cellar c;
        MovementSession s(
            [&](TempDataDir& d) {
                c.fill(d);
                // Overrides the 5 bottles from fill(), so a null stockBefore makes the stock truly
                // empty instead of 0.
                d.exec("UPDATE \"Schede\" SET \"Quantita\" = ? WHERE \"ID\" = ?", {stockBefore, c.barolo});
            },
            {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            // Rows count from 0 in name order: 0 is the Barbera, 1 the Barolo, 2 the Soave.
            // Choosing a row fills both prices from the card, sets the quantity to 1 and moves the
            // focus to it.
            drive::clickRow(w, 1);
            QCOMPARE(box(w, "PrAcq")->value(), 4.0);
            QCOMPARE(box(w, "PrVen")->value(), 9.0);
            QCOMPARE(box(w, "Quant")->value(), 1.0);
            QCOMPARE(QApplication::focusWidget(), box(w, "Quant"));
            drive::type(box(w, "Quant"), quantity);
            // One price is typed with a comma and the other with a point; both must be read as
            // decimals, 4.2 and 8.5. They differ from the card's 4 and 9, so the checks below can
            // tell typed prices from stored ones.
            drive::type(box(w, "PrAcq"), "4,2");
            drive::type(box(w, "PrVen"), "8.5");
            drive::click(button(w, load ? "BitBtn1" : "BitBtn2"));

            // The finishing step.
            QCOMPARE(part<QLineEdit>(w, "ckdescrizione")->text(), QString());
            QCOMPARE(QApplication::focusWidget(), part(w, "ckdescrizione"));
            for (const char* name : {"PrAcq", "PrVen", "Quant"})
                QCOMPARE(box(w, name)->text(), QString());
            // After a movement no card counts as chosen, so a second click cannot repeat it by
            // accident.
            QVERIFY(!button(w, "BitBtn1")->isEnabled());
            QVERIFY(!button(w, "BitBtn2")->isEnabled());
        });

        QVERIFY(s.errors().isEmpty());
        QCOMPARE(s.journalRows(), 1);
        QCOMPARE(s.journal("Causale").toString(), load ? QStringLiteral("C") : QStringLiteral("S"));
        QCOMPARE(day(s.journal("Data")), kToday);
        QCOMPARE(s.journal("Codice").toString(), QStringLiteral("BRL-19"));
        QCOMPARE(s.journal("Descrizione").toString(), QStringLiteral("Barolo Cannubi"));
        QCOMPARE(s.journal("Anno").toString(), QStringLiteral("2019"));
        QCOMPARE(s.journal("Quantita").toDouble(), journalQuantity);
        QCOMPARE(s.journal("Prezzo_acq").toDouble(), 4.2);
        QCOMPARE(s.journal("Prezzo_ven").toDouble(), 8.5);
        QCOMPARE(s.card(c.barolo, "Quantita").toDouble(), stockAfter);
        // The prices typed for the movement also become the card's own prices.
        QCOMPARE(s.card(c.barolo, "Prezzo_Acq").toDouble(), 4.2);
        QCOMPARE(s.card(c.barolo, "Prezzo_Ven").toDouble(), 8.5);
        QCOMPARE(day(s.card(c.barolo, "Ultimo_carico")), kToday);
        QCOMPARE(s.card(c.barbera, "Quantita").toDouble(), 6.0); // the others untouched
    }

    // A movement clicked in the window costs its journal row and its card
    // update in one transaction: no row read before, placed or read again.
    void aMovementRunsItsTwoWritesAndNothingElse()
    {
        if (m_onServer)
            QSKIP("the statements are counted on the file");
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        QStringList statements;
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 1);
            drive::type(box(w, "Quant"), "2");
            // The trace starts only after the row has been chosen and the quantity typed, so the
            // statements those steps cause are left out of the count. The result is copied out
            // before the trace ends with the script.
            StatementTrace trace(s.program->context().database());
            drive::click(button(w, "BitBtn2"));
            statements = trace.readsAndWrites();
        });
        QVERIFY(s.errors().isEmpty());
        QCOMPARE(s.card(c.barolo, "Quantita").toDouble(), 3.0);
        // Four leaves room for two statements beside the two writes that the next check counts.
        // The list of statements is printed on failure to show which one was added.
        QVERIFY2(statements.size() <= 4, qPrintable(statements.join('\n')));
        QCOMPARE(statements.filter(QRegularExpression("^(UPDATE|INSERT)")).size(), 2);
    }

    void unloadOfMoreThanTheStockIsRefused_data()
    {
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("counts");
        // A null stock is reported to the user as 0. Together with the unload of exactly 5 from 5
        // accepted above, the second row pins the limit: 5 passes and 6 does not.
        QTest::newRow("empty stock") << QVariant() << "1"
                                     << "Bottles in stock: 0; to unload: 1.";
        QTest::newRow("one more than the stock") << QVariant(5) << "6"
                                                 << "Bottles in stock: 5; to unload: 6.";
    }
    void unloadOfMoreThanTheStockIsRefused()
    {
        QFETCH(QVariant, stock);
        QFETCH(QString, quantity);
        QFETCH(QString, counts);
        Cellar c;
        MovementSession s(
            [&](TempDataDir& d) {
                c.fill(d);
                d.exec("UPDATE \"Schede\" SET \"Quantita\" = ? WHERE \"ID\" = ?", {stock, c.barolo});
            },
            {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            drive::type(part(w, "ckdescrizione"), "cannubi");
            drive::type(box(w, "Quant"), quantity);
            drive::click(button(w, "BitBtn2"));
            // A refused unload clears the search and returns the focus there too, just as a
            // completed movement does.
            QCOMPARE(part<QLineEdit>(w, "ckdescrizione")->text(), QString());
            QCOMPARE(QApplication::focusWidget(), part(w, "ckdescrizione"));
            QVERIFY(!button(w, "BitBtn2")->isEnabled()); // the emptied search matches three cards
        });
        QCOMPARE(s.box.shown.size(), 1);
        QCOMPARE(s.box.shown.at(0).kind, MessageBox::Kind::Warning);
        QCOMPARE(s.box.shown.at(0).text, "   There are not enough bottles in stock for this unload. " + counts + "   ");
        QCOMPARE(s.journalRows(), 0);
        // The refusal must leave a null stock null; writing 0 would already be a change to the
        // card.
        QCOMPARE(s.card(c.barolo, "Quantita"), stock.isNull() ? QVariant() : QVariant(5.0));
        // This is the date from fill(), so the refused movement did not count as the card's last
        // one.
        QCOMPARE(day(s.card(c.barolo, "Ultimo_carico")), QDateTime(QDate(2025, 11, 2), QTime(0, 0)));
    }

    void emptySalePriceDefaultsToPurchaseTimesMarkup()
    {
        Cellar c;
        MovementSession s(
            [&](TempDataDir& d) {
                c.fill(d);
                // A markup of 1.5 gives 4 * 1.5 = 6, which differs both from the card's stored
                // sale price of 9 and from the 8 that the cellar's usual markup of 2 would give.
                d.exec("UPDATE \"Schede\" SET \"Ricarico\" = 1.5 WHERE \"ID\" = ?", {c.barolo});
            },
            {}, m_onServer);
        // No price here is negative, so -1 left in place means that the journal never returned to
        // Browse while this was watched.
        double inTheBoxWhenPosted = -1;
        s.openWindow([&](TfrmInOut& w) {
            // The finishing step empties the boxes, so the sale price has to be caught at the
            // moment the journal row is posted and the table goes back to Browse. It shows that
            // the computed price is put into the box and not only into the row.
            QObject::connect(&s.main().context().journal(), &db::Table::stateChanged, &w, [&] {
                if (s.main().context().journal().state() == db::TableState::Browse)
                    inTheBoxWhenPosted = box(w, "PrVen")->value();
            });
            drive::clickRow(w, 1);
            drive::type(box(w, "PrAcq"), "4");
            drive::type(box(w, "PrVen"), "");
            drive::click(button(w, "BitBtn1"));
        });
        QCOMPARE(inTheBoxWhenPosted, 6.0);
        QCOMPARE(s.journal("Prezzo_ven").toDouble(), 6.0);
        QCOMPARE(s.card(c.barolo, "Prezzo_Ven").toDouble(), 6.0);
    }

    void bothPricesEmptyWriteZero()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 1);
            drive::type(box(w, "PrAcq"), "");
            drive::type(box(w, "PrVen"), "");
            drive::click(button(w, "BitBtn1"));
        });
        // An empty purchase price counts as 0, and 0 times the markup is 0 for the sale price as
        // well. The card's former 4 and 9 are overwritten, not kept.
        QCOMPARE(s.journal("Prezzo_acq").toDouble(), 0.0);
        QCOMPARE(s.journal("Prezzo_ven").toDouble(), 0.0);
        QCOMPARE(s.card(c.barolo, "Prezzo_Acq").toDouble(), 0.0);
        QCOMPARE(s.card(c.barolo, "Prezzo_Ven").toDouble(), 0.0);
    }

    void pricesWithMoreDecimalsAreWrittenBackRounded()
    {
        Cellar c;
        MovementSession s(
            [&](TempDataDir& d) {
                c.fill(d);
                // Both prices have three decimals: 4.567 becomes 4.57 and 9.995 becomes 10.00. As
                // a double, 9.995 lies slightly below the half, so plain two-decimal formatting of
                // it would give 9.99, and the checks would notice.
                d.exec("UPDATE \"Schede\" SET \"Prezzo_Acq\" = 4.567, \"Prezzo_Ven\" = 9.995 WHERE \"ID\" = ?",
                       {c.barolo});
            },
            {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 1);
            QCOMPARE(box(w, "PrAcq")->value(), 4.57);
            // Nothing is typed before the load, so the rounding comes from the boxes alone, and
            // the card's longer prices are replaced by the rounded ones.
            drive::click(button(w, "BitBtn1"));
        });
        QCOMPARE(s.journal("Prezzo_acq").toDouble(), 4.57);
        QCOMPARE(s.journal("Prezzo_ven").toDouble(), 10.0);
        QCOMPARE(s.card(c.barolo, "Prezzo_Acq").toDouble(), 4.57);
        QCOMPARE(s.card(c.barolo, "Prezzo_Ven").toDouble(), 10.0);
    }

    void movementsOfOneDayCarryTheSameDate()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 1);
            drive::click(button(w, "BitBtn1"));
            // At the last second of the same day the stored date must still equal kToday, which is
            // midnight. A time of day left in the value would make the two rows differ.
            s.clock.set(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
            drive::clickRow(w, 0);
            drive::click(button(w, "BitBtn2"));
        });
        QCOMPARE(s.journalRows(), 2);
        QCOMPARE(day(s.journal("Data", 0)), kToday);
        QCOMPARE(day(s.journal("Data", 1)), kToday);
        QCOMPARE(day(s.card(c.barbera, "Ultimo_carico")), kToday);
    }

    void typingThatMatchesOneCardRefillsTheBoxes()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            auto* search = part(w, "ckdescrizione");
            drive::type(search, "bar");
            QCOMPARE(w.cardView().recordCount(), 2);
            // Two matches leave it open which card is meant, so the buttons stay off and the price
            // box stays blank, which reads as 0.
            QVERIFY(!button(w, "BitBtn1")->isEnabled());
            QCOMPARE(box(w, "PrAcq")->value(), 0.0);

            QTest::keyClick(search, Qt::Key_O); // "baro": only the Barolo
            QCOMPARE(w.cardView().recordCount(), 1);
            QCOMPARE(box(w, "PrAcq")->value(), 4.0);
            QCOMPARE(box(w, "PrVen")->value(), 9.0);
            QCOMPARE(box(w, "Quant")->value(), 1.0);
            QVERIFY(button(w, "BitBtn1")->isEnabled());
            QVERIFY(button(w, "BitBtn2")->isEnabled());

            drive::type(box(w, "PrAcq"), "7");
            drive::type(box(w, "Quant"), "12");
            // The typing above moved the focus to the quantity, and the next key has to extend the
            // search text instead of landing elsewhere.
            search->setFocus();
            QTest::keyClick(search, Qt::Key_L); // "barol": still the Barolo, the boxes again
            // Each change of the search that leaves one card fills the boxes anew, so the 7 and 12
            // typed by hand are dropped even though the card is the same.
            QCOMPARE(box(w, "PrAcq")->value(), 4.0);
            QCOMPARE(box(w, "Quant")->value(), 1.0);

            QTest::keyClick(search, Qt::Key_X); // nothing matches
            QCOMPARE(w.cardView().recordCount(), 0);
            QCOMPARE(box(w, "PrAcq")->value(), 0.0);
            QVERIFY(!button(w, "BitBtn1")->isEnabled());
            // The search text goes from "barolx" back to "bar". On the way "barol" and "baro"
            // match the Barolo alone, and only the last step brings back two matches and switches
            // the buttons off.
            QTest::keyClick(search, Qt::Key_Backspace);
            QTest::keyClick(search, Qt::Key_Backspace);
            QTest::keyClick(search, Qt::Key_Backspace); // "ba": two again
            QVERIFY(!button(w, "BitBtn1")->isEnabled());
            drive::type(search, "soave");
            drive::click(button(w, "BitBtn1"));
        });
        QCOMPARE(s.journal("Descrizione").toString(), QStringLiteral("Soave Classico"));
        // The Soave started without a stock, so the default quantity of 1 gives 1.
        QCOMPARE(s.card(c.soave, "Quantita").toDouble(), 1.0);
    }

    void movingThroughTheListRefillsThePricesOfTheCardMovedTo_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("load");
        QTest::newRow("click, arrow down, load") << true << int(Qt::Key_Down) << true;
        // Page down ends on the last card, the Soave. Its stock is empty, so this case loads; an
        // unload would be refused.
        QTest::newRow("click, page down, load") << true << int(Qt::Key_PageDown) << true;
        QTest::newRow("search, Tab into the list, arrow down, unload") << false << int(Qt::Key_Down) << false;
    }
    void movingThroughTheListRefillsThePricesOfTheCardMovedTo()
    {
        QFETCH(bool, byClick);
        QFETCH(int, key);
        QFETCH(bool, load);
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            auto* grid = part(w, "DBGrid1");
            if (byClick) {
                drive::clickRow(w, 0); // the Barbera
                QCOMPARE(box(w, "PrAcq")->value(), 3.0);
                grid->setFocus();
            } else {
                drive::type(part(w, "ckdescrizione"), "bar"); // the Barbera and the Barolo
                // With two matches nothing is chosen yet, so the buttons coming on further down
                // must be the work of the key pressed in the list.
                QVERIFY(!button(w, "BitBtn1")->isEnabled());
                QTest::keyClick(part(w, "ckdescrizione"), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), grid);
            }
            // The list stands on the Barbera in both routes, so arrow down reaches the Barolo and
            // page down the Soave.
            QTest::keyClick(grid, Qt::Key(key));
            if (key == Qt::Key_PageDown)
                QCOMPARE(w.cardView().field("Descrizione").asString(), QStringLiteral("Soave Classico"));
            else
                QCOMPARE(w.cardView().field("Descrizione").asString(), QStringLiteral("Barolo Cannubi"));
            // Moving with the keys chooses a card just as a click does: the buttons come on and
            // the quantity is set to 1.
            QVERIFY(button(w, "BitBtn1")->isEnabled());
            QCOMPARE(box(w, "Quant")->value(), 1.0);
            drive::type(box(w, "Quant"), "2");
            drive::click(button(w, load ? "BitBtn1" : "BitBtn2"));
        });
        const bool toSoave = key == Qt::Key_PageDown;
        const qint64 moved = toSoave ? c.soave : c.barolo;
        // These are the prices fill() gave the card moved to. Had the boxes kept those of the card
        // left behind, the Barbera's 3 and 6.5 would be written here.
        const double ownPurchase = toSoave ? 2.0 : 4.0, ownSale = toSoave ? 5.0 : 9.0;
        QCOMPARE(s.journalRows(), 1);
        QCOMPARE(s.journal("Descrizione").toString(), s.card(moved, "Descrizione").toString());
        QCOMPARE(s.journal("Prezzo_acq").toDouble(), ownPurchase);
        QCOMPARE(s.journal("Prezzo_ven").toDouble(), ownSale);
        QCOMPARE(s.card(moved, "Prezzo_Acq").toDouble(), ownPurchase);
        QCOMPARE(s.card(moved, "Prezzo_Ven").toDouble(), ownSale);
        QCOMPARE(s.journal("Causale").toString(), load ? "C" : "S");
        // The quantity is 2 throughout: the empty Soave goes to 2, the Barolo to 5 + 2 = 7 on a
        // load and to 5 - 2 = 3 on an unload.
        QCOMPARE(s.card(moved, "Quantita").toDouble(), toSoave ? 2.0 : load ? 7.0 : 3.0);
        // The card left behind keeps its own prices and stock.
        QCOMPARE(s.card(c.barbera, "Prezzo_Acq").toDouble(), 3.0);
        QCOMPARE(s.card(c.barbera, "Prezzo_Ven").toDouble(), 6.5);
        QCOMPARE(s.card(c.barbera, "Quantita").toDouble(), 6.0);
    }

    void tabLeavesTheListForTheNextControl()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            auto* grid = part(w, "DBGrid1");
            drive::clickRow(w, 0);
            grid->setFocus();
            // A Qt table view by default uses Tab to go from cell to cell, which would hold
            // keyboard users inside the list; here it has to pass the focus on, and Backtab has to
            // do so in the other direction.
            QTest::keyClick(grid, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), box(w, "PrAcq"));
            QTest::keyClick(box(w, "PrAcq"), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), grid);
            QTest::keyClick(grid, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), part(w, "ckdescrizione"));
            // The arrows still move from card to card within the list.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(w.cardView().field("Descrizione").asString(), QStringLiteral("Barolo Cannubi"));
        });
    }

    void aFailureUpdatingTheCardStoresNothing()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        // The trigger is installed once the program is running, so the failure first shows when
        // the movement writes to the card.
        refuseCardUpdates(s.dir);
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 1);
            drive::type(box(w, "Quant"), "2");
            drive::click(button(w, "BitBtn1"));
            // Checked while the window is still open, because the state it is left in after the
            // error matters as much as the message.
            QCOMPARE(s.errors().size(), 1);
            QVERIFY2(s.errors().at(0).contains("the card is locked"), qPrintable(s.errors().at(0)));
            // The components show what is stored, and the window is as the user left it.
            QCOMPARE(s.main().context().journal().recordCount(), 0);
            QCOMPARE(s.main().context().journal().state(), db::TableState::Browse);
            QCOMPARE(w.cardView().state(), db::TableState::Browse);
            QCOMPARE(w.cardView().field("Quantita").asFloat(), 5.0);
            // The finishing step must not run after a failure: the quantity stays at 2 and the
            // button stays on, so the user can try again without choosing or typing anything.
            QCOMPARE(box(w, "Quant")->value(), 2.0);
            QVERIFY(button(w, "BitBtn1")->isEnabled());

            // Once the cause is gone the same movement goes through.
            allowCardUpdates(s.dir);
            drive::click(button(w, "BitBtn1"));
        });
        QCOMPARE(s.errors().size(), 1);
        QCOMPARE(s.journalRows(), 1);
        QCOMPARE(s.journal("Quantita").toDouble(), 2.0);
        // One success gives 5 + 2 = 7. A trace of the failed attempt would show up as 9 here or as
        // a second journal row above.
        QCOMPARE(s.card(c.barolo, "Quantita").toDouble(), 7.0);
    }

    void enterRecordsAMovementOnlyOnTheFocusedButton()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            auto* search = part(w, "ckdescrizione");
            drive::type(search, "soave");
            // In a Qt dialog, Return in an edit can press a default button. One matching card has
            // switched both buttons on, so such a press would record a movement or show a message.
            QTest::keyClick(search, Qt::Key_Return);
            QTest::keyClick(box(w, "Quant"), Qt::Key_Enter);
            QCOMPARE(s.journalRows(), 0);
            QVERIFY(w.isVisible());
            button(w, "BitBtn2")->setFocus();
            QTest::keyClick(button(w, "BitBtn2"), Qt::Key_Return);
        });
        QCOMPARE(s.journalRows(), 0); // an unload of one from an empty stock: refused
        // The single message proves that Return did press the focused button; the journal alone
        // could not tell a refusal from a key that did nothing.
        QCOMPARE(s.box.texts().size(), 1);
        s.openWindow([&](TfrmInOut& w) {
            // The refusal emptied the search, so the card has to be searched for again at this
            // second opening.
            drive::type(part(w, "ckdescrizione"), "soave");
            button(w, "BitBtn1")->setFocus();
            QTest::keyClick(button(w, "BitBtn1"), Qt::Key_Return);
        });
        QCOMPARE(s.journalRows(), 1);
        QCOMPARE(s.journal("Causale").toString(), QStringLiteral("C"));
    }

    void withNoCardsAMovementDoesNothing()
    {
        MovementSession s({}, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            QVERIFY(!button(w, "BitBtn1")->isEnabled()); // no card to choose
            QVERIFY(!button(w, "BitBtn2")->isEnabled());
            drive::type(box(w, "Quant"), "3");
            // Qt delivers no clicks to a disabled button, so even with a quantity typed there is
            // neither a message nor a row.
            drive::click(button(w, "BitBtn1"));
            drive::click(button(w, "BitBtn2"));
        });
        QVERIFY(s.box.shown.isEmpty());
        QCOMPARE(s.journalRows(), 0);
        QCOMPARE(s.dir.scalar("SELECT count(*) FROM \"Schede\"").toInt(), 0);
    }

    void theWindowIsAsTheUserLeftItAtTheNextOpening()
    {
        Cellar c;
        MovementSession s([&](TempDataDir& d) { c.fill(d); }, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            QVERIFY(!button(w, "BitBtn1")->isEnabled()); // until a card is chosen
            QCOMPARE(box(w, "PrAcq")->text(), QString());
            drive::clickRow(w, 1);
            drive::click(button(w, "BitBtn1"));
            QVERIFY(!button(w, "BitBtn1")->isEnabled());
        });
        s.openWindow([&](TfrmInOut& w) {
            QVERIFY(!button(w, "BitBtn1")->isEnabled()); // still disabled
            // The letter "a" occurs in all three names, so the list goes from every card to one,
            // and that change is what switches the buttons on.
            drive::type(part(w, "ckdescrizione"), "a");
            drive::type(part(w, "ckdescrizione"), "soave");
            QVERIFY(button(w, "BitBtn1")->isEnabled());
        });
        // Between openings every card is listed; the text left in the box
        // narrows the list again as the window opens.
        QCOMPARE(s.main().context().cards().recordCount(), 3);
        // The values are taken inside the script because the window's filter ends when it closes;
        // -1 would mean that the script did not run.
        int listedAtOpening = -1;
        QString current;
        s.openWindow([&](TfrmInOut& w) {
            listedAtOpening = w.cardView().recordCount();
            current = w.cardView().field("Descrizione").asString();
            QCOMPARE(part<QLineEdit>(w, "ckdescrizione")->text(), QStringLiteral("soave"));
            QVERIFY(button(w, "BitBtn1")->isEnabled());
            // Reopening with one match fills the boxes as typing would have done: 2 is the Soave's
            // purchase price.
            QCOMPARE(box(w, "PrAcq")->value(), 2.0);
        });
        QCOMPARE(listedAtOpening, 1);
        QCOMPARE(current, QStringLiteral("Soave Classico"));
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(InOutFormTest)

#include "InOutFormTest.moc"
