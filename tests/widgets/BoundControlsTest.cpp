/*
 * Checks that form controls and a grid stay in step with an open table. Each test starts from a
 * fresh data directory with two cards, sorted by description so that Barolo is row 0 and Soave row
 * 1. The first test takes bound controls through browsing, editing, commit and post; the second
 * moves and filters the table under a grid, and moves the table from the grid.
 */
#include "TempDataDir.h"
#include "TestMain.h"

#include "db/Database.h"
#include "db/Table.h"
#include "widgets/DBGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/FieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

class BoundControlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Table> cards;

private slots:
    void init()
    {
        dir = std::make_unique<TempDataDir>();
        addCard(*dir, {{"Descrizione", "Barolo"}, {"Prezzo_Acq", 4.5}, {"Incarta", 1}, {"Produttore", "Borgogno"}});
        addCard(*dir, {{"Descrizione", "Soave"}, {"Prezzo_Acq", 0}});
        database = std::make_unique<db::Database>();
        database->setFileName(dir->databasePath());
        database->open();
        cards = std::make_unique<db::Table>(*database, "Schede");
        // The parts are for positive, negative and zero values: 4.5 shows as 4.50, and 0 shows as
        // nothing.
        cards->setDisplayFormat("Prezzo_Acq", "0.00;;#");
        cards->setSortedBy({"Descrizione"});
        cards->open();
    }
    void cleanup()
    {
        // Reverse order of making: the table was built on the database, and the database has its
        // file in the directory.
        cards.reset();
        database.reset();
        dir.reset();
    }

    void controlsRefuseInputUntilEditAndWriteOnLeaving()
    {
        // The form and its controls die when the test function ends, before cleanup() resets the
        // table they are bound to.
        QWidget form;
        auto* name = new QLineEdit(&form);
        auto* price = new QLineEdit(&form);
        auto* producer = new QComboBox(&form);
        auto* wineList = new QCheckBox(&form);
        auto* due = new DateEdit(&form);
        FieldBinding::bind(name, *cards, "Descrizione");
        FieldBinding::bind(price, *cards, "Prezzo_Acq");
        FieldBinding::bind(producer, *cards, "Produttore");
        FieldBinding::bind(wineList, *cards, "Incarta");
        FieldBinding::bind(due, *cards, "Scadenza");

        const QString sep = QLocale().decimalPoint();
        QCOMPARE(name->text(), QStringLiteral("Barolo"));
        QCOMPARE(price->text(), "4" + sep + "50"); // display format while browsing
        QVERIFY(name->isReadOnly());
        QVERIFY(wineList->isChecked());
        QTest::mouseClick(wineList, Qt::LeftButton);
        QVERIFY(wineList->isChecked()); // no ticking while browsing
        QVERIFY(due->isEmpty());

        cards->edit();
        QVERIFY(!name->isReadOnly());
        QCOMPARE(price->text(), "4" + sep + "5"); // plain number while editing
        name->setText("Barolo Riserva");
        // The comma is fixed here while sep follows the locale: 7,25 has to be read as 7.25
        // whichever decimal point is in use.
        price->setText("7,25");
        producer->setEditText("Vietti");
        wineList->setChecked(false);
        // A count of days from 30 December 1899; 46400 is 13 January 2027.
        due->setDays(46400);
        // Setting values from code moves no focus, so this stands in for leaving each control. The
        // fields are checked before post(), which shows that the commit alone fills them.
        FieldBinding::commitAll(&form);
        QCOMPARE(cards->field("Descrizione").asString(), QStringLiteral("Barolo Riserva"));
        QCOMPARE(cards->field("Prezzo_Acq").asFloat(), 7.25);
        QCOMPARE(cards->field("Produttore").asString(), QStringLiteral("Vietti"));
        QCOMPARE(cards->field("Incarta").asBoolean(), false);
        QCOMPARE(cards->field("Scadenza").asDateTime(), 46400.0);
        cards->post();
        // Read over a separate connection, which sees the new price only once post() has written
        // it to the cellar.
        QCOMPARE(dir->scalar("SELECT Prezzo_Acq FROM Schede WHERE Descrizione = 'Barolo Riserva'").toDouble(), 7.25);

        cards->next();
        QCOMPARE(name->text(), QStringLiteral("Soave"));
        QCOMPARE(price->text(), QString()); // zero shows as nothing
    }

    void gridFollowsTheTableBothWays()
    {
        DBGrid grid(
            *cards,
            {{"Descrizione", "[DESCRIZIONE]", 228}, {"Prezzo_Acq", "[PREZZO_ACQUISTO]", -1}, {"Incarta", "", -1}});
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.columnWidth(0), 228);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("[DESCRIZIONE]"));
        // The yes/no column gives its value as a check state, not as text.
        QCOMPARE(grid.model()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // First the table leads and the grid follows, then the grid's current cell moves the table
        // back to row 0.
        cards->next();
        QCOMPARE(grid.currentIndex().row(), 1);
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(cards->currentRow(), 0);
        cards->setRecordFilter([](db::Table& t) { return t.field("Descrizione").asString() == "Soave"; });
        cards->setFiltered(true);
        // With Barolo filtered out, Soave moves up from row 1 to row 0.
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("Soave"));
    }
};

ENOCELL_TEST(BoundControlsTest)
#include "BoundControlsTest.moc"
