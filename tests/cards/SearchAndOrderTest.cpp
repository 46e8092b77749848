/*
 * Drives the search box, its two buttons and the list titles, and reads the outcome from the card
 * table, the boxes and the grid. The tests share one set of four cards, and the row numbers and
 * name lists follow from it, so a card added there changes expected values throughout. Steps
 * within a test build on one another: the search text or order left by one is the start of the
 * next. Some checks come after the window has closed, to show what lasts beyond it.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include "widgets/DBGrid.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

// Added out of name and code order, with code B twice, so that a sort that does nothing or ignores
// its second field shows up. 'Rosso' starts one name and stands inside another.
void cellar(TempDataDir& dir)
{
    addCard(dir, {{"Codice", "B"}, {"Descrizione", "Vino Rosso della casa"}});
    addCard(dir, {{"Codice", "A"}, {"Descrizione", "Soave"}, {"Composizione", "Garganega"}});
    addCard(dir, {{"Codice", "B"}, {"Descrizione", "Barbera"}, {"Composizione", "Dolcetto"}});
    addCard(dir, {{"Codice", "C"}, {"Descrizione", "Rosso Conero"}});
}

// Reads the names in the table's present order and through its present search, so one comparison
// checks both which cards are listed and how they are sorted.
QStringList names(db::Table& cards)
{
    QStringList shown;
    const int column = cards.columnIndex("Descrizione");
    for (int row = 0; row < cards.recordCount(); ++row)
        shown << cards.valueAt(row, column).toString();
    return shown;
}

void clickTitle(DBGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // The scroll comes first: a section's viewport position changes with it, and a title out of
    // view could not be clicked.
    grid->scrollTo(grid->model()->index(0, column));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}

// The search box with its two buttons, and the order set by a list title.
class SearchAndOrderTest : public QObject {
    Q_OBJECT

private slots:
    void searchTakesEffectOnlyThroughItsButtons()
    {
        CardWindow w(cellar);
        w.open([&](TfrmEnocell&) {
            QCOMPARE(w.cards().recordCount(), 4);
            w.type("ricerca", "rOSSO");
            QCOMPARE(w.cards().recordCount(), 4); // typing alone changes nothing
            w.click("SpeedButton2");
            QCOMPARE(names(w.cards()), (QStringList{"Rosso Conero", "Vino Rosso della casa"}));
            QCOMPARE(w.text("EditDESCRIZION"), QStringLiteral("Rosso Conero"));
            // 'bera' ends Barbera and 'dol' starts Dolcetto, so Descrizione and Composizione are
            // matched as one text with nothing between them.
            w.type("ricerca", "beradol"); // across two fields; Enter searches too
            QTest::keyClick(w.find("ricerca"), Qt::Key_Return);
            QCOMPARE(names(w.cards()), QStringList{"Barbera"});
            w.type("ricerca", "nothing like it");
            w.click("SpeedButton2");
            QCOMPARE(w.cards().recordCount(), 0);
            // With no card found the box must be blank rather than keep the last card shown.
            QCOMPARE(w.text("EditDESCRIZION"), QString());
            w.type("ricerca", "rosso");
            w.click("SpeedButton2");
        });
        // The text survives closing; the list opens narrowed.
        QCOMPARE(w.cards().recordCount(), 4);
        w.open([&](TfrmEnocell&) {
            QCOMPARE(w.text("ricerca"), QStringLiteral("rosso"));
            QCOMPARE(w.cards().recordCount(), 2);
            w.click("SpeedButton3");
            QCOMPARE(w.text("ricerca"), QString());
            QCOMPARE(w.cards().recordCount(), 4);
            QCOMPARE(w.cards().currentRow(), 0);
            QCOMPARE(w.text("EditDESCRIZION"), QStringLiteral("Barbera"));
        });
    }

    void theSearchButtonsEndAnEditAsClosingDoes()
    {
        CardWindow w(cellar);
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            w.type("EditDESCRIZION", "Barbera d'Alba");
            w.click("SpeedButton2");
            QVERIFY(!w.cards().isEditing());
            // The edit has ended by now, so Cancel must not bring the old name back; the query
            // after closing looks for the new one.
            w.click("btnAnnulla");
            w.click("btnNew"); // nothing typed: abandoned
            // The search box is no field of the card: typing here must not make the new card count
            // as filled in, so the total stays at four.
            w.type("ricerca", "x");
            w.click("SpeedButton3");
            QVERIFY(!w.cards().isEditing());
            QCOMPARE(w.cards().recordCount(), 4);
        });
        QCOMPARE(w.cardCount(), 4);
        QCOMPARE(w.stored("SELECT count(*) FROM Schede WHERE Descrizione = 'Barbera d''Alba'").toInt(), 1);
        QVERIFY(w.errors().isEmpty());
    }

    void aTitleSortsByItsFieldThenByName()
    {
        CardWindow w(cellar);
        w.open([&](TfrmEnocell&) {
            w.click("btnfind");
            auto* grid = w.find<DBGrid>("schedeGrid");
            // Starting from the last row gives the check for row 0 its meaning: the sort has to
            // make the top card current.
            w.cards().last();
            clickTitle(grid, 0); // [CODICE]
            QCOMPARE(w.cards().sortedBy(), (QStringList{"Codice", "Descrizione"}));
            // Code A, then both B cards by name, then C. Barbera comes before Vino Rosso although
            // it was added later.
            QCOMPARE(names(w.cards()), (QStringList{"Soave", "Barbera", "Vino Rosso della casa", "Rosso Conero"}));
            QCOMPARE(w.cards().currentRow(), 0);
            clickTitle(grid, 0); // no descending toggle
            QCOMPARE(w.cards().sortedBy(), (QStringList{"Codice", "Descrizione"}));
            clickTitle(grid, 1); // [DESCRIZIONE]: the name alone
            QCOMPARE(w.cards().sortedBy(), QStringList{"Descrizione"});
            QCOMPARE(names(w.cards()).first(), QStringLiteral("Barbera"));
            clickTitle(grid, 18); // a yes/no column sorts as well
            QCOMPARE(w.cards().sortedBy(), (QStringList{"Incarta", "Descrizione"}));
        });
        // The order outlasts the window.
        QCOMPARE(w.cards().sortedBy(), (QStringList{"Incarta", "Descrizione"}));
    }

    // A title clicked with the list scrolled to the right: the list stays
    // where it was and the title shows the order.
    void aTitleKeepsTheListWhereItWasAndShowsTheOrder()
    {
        CardWindow w(cellar);
        w.open([&](TfrmEnocell&) {
            w.click("btnfind");
            auto* grid = w.find<DBGrid>("schedeGrid");
            QHeaderView* header = grid->horizontalHeader();
            QVERIFY(header->isSortIndicatorShown());
            QCOMPARE(header->sortIndicatorSection(), 1); // by name from the start
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
            grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
            const int scrolled = grid->horizontalScrollBar()->value();
            QVERIFY(scrolled > 0);
            // The title under the middle of the list, as a person would click it.
            const int middle = header->viewport()->width() / 2;
            // Asked for while scrolled, so no fixed column number is needed. It must lie beyond 1,
            // the column already sorted by, or the click would prove nothing.
            const int column = header->logicalIndexAt(middle);
            QVERIFY(column > 1);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(middle, header->height() / 2));
            QCOMPARE(w.cards().sortedBy().first(), grid->tableModel()->columns().at(column).field);
            QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
            QCOMPARE(header->sortIndicatorSection(), column);
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(middle, header->height() / 2));
            QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
            QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder); // a second click does not reverse it
        });
    }

    // A card stored appears at its place in the order at once, current.
    void aStoredCardTakesItsPlaceInTheList()
    {
        CardWindow w(cellar);
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            w.type("EditDESCRIZION", "Lugana");
            w.click("btnConferma");
            // Lugana falls between Barbera and Rosso Conero, hence row 1. Renamed Trebbiano it
            // moves between Soave and Vino Rosso, hence row 3, and it stays the current card both
            // times.
            QCOMPARE(names(w.cards()),
                     (QStringList{"Barbera", "Lugana", "Rosso Conero", "Soave", "Vino Rosso della casa"}));
            QCOMPARE(w.cards().currentRow(), 1);
            w.click("btnModify");
            w.type("EditDESCRIZION", "Trebbiano");
            w.click("btnConferma");
            QCOMPARE(names(w.cards()),
                     (QStringList{"Barbera", "Rosso Conero", "Soave", "Trebbiano", "Vino Rosso della casa"}));
            QCOMPARE(w.cards().currentRow(), 3);
            // The list is brought up only after the moves, so its current row has to agree with
            // the table's.
            w.click("btnfind");
            auto* grid = w.find<DBGrid>("schedeGrid");
            QCOMPARE(grid->currentIndex().row(), 3);
        });
        QVERIFY(w.errors().isEmpty());
    }
};

ENOCELL_TEST(SearchAndOrderTest)
#include "SearchAndOrderTest.moc"
