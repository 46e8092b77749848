/*
 * Drives the card window to change stock and compares the rows that appear in Giornale with the
 * ones expected. The cellar starts with one wine whose load is journalled and one with neither
 * stock nor journal. Edits go through the window, while journalOf reads the result back from the
 * database in ID order. Both tests end by asking for cards whose stock differs from their journal
 * and expect none. The class takes the engine as a constructor argument, so the same steps run on
 * either one.
 */
#include "StockJournal.h"
#include "CardWindow.h"
#include "TestMain.h"

#include "db/DateValue.h"

namespace {

// A wine whose stock came in by a load, one never moved.
void cellar(TempDataDir& dir)
{
    // The stock of 6 matches the load of 6 inserted below, so this card agrees with its journal
    // before a test touches it.
    addCard(dir, {{"Codice", "B1"},
                  {"Descrizione", "Barolo"},
                  {"Anno", "2019"},
                  {"Prezzo_Acq", 20.0},
                  {"Prezzo_Ven", 45.0},
                  {"Quantita", 6}});
    dir.exec("INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Codice\", \"Descrizione\", \"Anno\", \"Quantita\", "
             "\"Prezzo_acq\", \"Prezzo_ven\") VALUES ('C', '2026-02-01', 'B1', 'Barolo', '2019', 6, 20, 45)");
    addCard(dir, {{"Codice", "S1"}, {"Descrizione", "Soave"}, {"Prezzo_Acq", 5.0}});
}

// One journal line reduced to what the tests compare. The defaulted equality lets whole lists be
// compared at once.
struct Row {
    QString kind;
    double quantity;
    bool adjustment;
    QString day;
    bool operator==(const Row&) const = default;
};

// Counts the lines for the name, then fetches them one at a time by offset. Ordering by ID keeps
// the offsets stable between queries and lists the lines in the order of their IDs.
QList<Row> journalOf(const CardWindow& w, const QString& name)
{
    QList<Row> rows;
    const int n = w.stored("SELECT count(*) FROM \"Giornale\" WHERE \"Descrizione\" = ?", {name}).toInt();
    for (int i = 0; i < n; ++i) {
        const QString where =
            QString(" FROM \"Giornale\" WHERE \"Descrizione\" = ? ORDER BY \"ID\" LIMIT 1 OFFSET %1").arg(i);
        // A null Rettifica reads as 0, so a line without the flag counts as an ordinary movement.
        rows.append({w.stored("SELECT \"Causale\"" + where, {name}).toString(),
                     w.stored("SELECT \"Quantita\"" + where, {name}).toDouble(),
                     w.stored("SELECT coalesce(\"Rettifica\", 0)" + where, {name}).toInt() == 1,
                     db::fromDays(w.run.dir.days("SELECT \"Data\"" + where, {name})).date().toString(Qt::ISODate)});
    }
    return rows;
}

}

// Stock typed on a card is journalled with the card, as a correction dated
// today, so the stock always equals its journal.
class StockJournalTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit StockJournalTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void typedStockIsACorrectionInTheJournal()
    {
        // The window is built on the engine chosen in the constructor, with the cellar already
        // filled.
        CardWindow w(cellar, m_onServer);
        w.open([&](TfrmEnocell&) {
            // A new card with stock, and one without.
            w.click("btnNew");
            w.type("EditCODICE", "8001234567897");
            w.type("EditDESCRIZION", "Arneis");
            w.type("EditANNO", "2023");
            w.type("EditPrezzoAcq", "7,50");
            w.type("EditGiacenza", "12");
            w.click("btnConferma");
            w.click("btnNew");
            w.type("EditDESCRIZION", "Lugana");
            w.click("btnConferma");
            // Stock counted lower, then a change that leaves it alone.
            QVERIFY(w.cards().locate("Descrizione", "Barolo"));
            w.click("btnModify");
            // Down from 6 to 4, so the journal should gain an 'S' line of -2, the difference and
            // not the new total.
            w.type("EditGiacenza", "4");
            w.click("btnConferma");
            w.click("btnModify");
            // The stock box is left alone here, so this second confirm must add no line.
            w.type("EditNOTE", "Cassa 3");
            w.click("btnConferma");
            // A correction upwards from nothing, stored by closing the window.
            QVERIFY(w.cards().locate("Descrizione", "Soave"));
            w.click("btnModify");
            w.type("EditGiacenza", "3");
        });
        QVERIFY(w.errors().isEmpty());
        // A fixed day, so the comparisons hold only while the run takes this as its current date.
        const QString today = "2026-03-10";
        QCOMPARE(journalOf(w, "Arneis"), (QList<Row>{{"C", 12, true, today}}));
        QCOMPARE(w.stored("SELECT \"Prezzo_acq\" FROM \"Giornale\" WHERE \"Descrizione\" = 'Arneis'").toDouble(), 7.5);
        QCOMPARE(w.stored("SELECT \"Codice\" FROM \"Giornale\" WHERE \"Descrizione\" = 'Arneis'").toString(),
                 QString("8001234567897"));
        // A card stored without stock gets no journal line, not one with quantity zero.
        QVERIFY(journalOf(w, "Lugana").isEmpty());
        // The original load stays as it was, and 6 - 2 gives the 4 now on the card.
        QCOMPARE(journalOf(w, "Barolo"), (QList<Row>{{"C", 6, false, "2026-02-01"}, {"S", -2, true, today}}));
        QCOMPARE(journalOf(w, "Soave"), (QList<Row>{{"C", 3, true, today}}));
        QCOMPARE(cardsOffTheirJournal(w.run.dir), QStringList());
    }

    // A card another terminal changed meanwhile is refused, and so is its
    // correction: nothing is written half.
    void aRefusedCardWritesNoCorrection()
    {
        CardWindow w(cellar, m_onServer);
        w.open([&](TfrmEnocell&) {
            QVERIFY(w.cards().locate("Descrizione", "Barolo"));
            w.click("btnModify");
            // Written straight to the table while the card is open for editing, so the stored row
            // no longer matches what the window read.
            w.run.dir.exec("UPDATE \"Schede\" SET \"Note\" = 'moved' WHERE \"Descrizione\" = 'Barolo'");
            w.type("EditGiacenza", "10");
            w.click("btnConferma");
            QCOMPARE(w.errors().size(), 1);
            // Cancels the edit. Otherwise closing the window would try to confirm the refused card
            // once more.
            w.click("btnAnnulla");
        });
        QCOMPARE(w.stored("SELECT \"Quantita\" FROM \"Schede\" WHERE \"Descrizione\" = 'Barolo'").toDouble(), 6.0);
        // One line means only the opening load is there, so the 6 on the card still agrees with
        // it.
        QCOMPARE(journalOf(w, "Barolo").size(), 1);
        QCOMPARE(cardsOffTheirJournal(w.run.dir), QStringList());
    }
};
ENOCELL_TEST_ON_BOTH_ENGINES(StockJournalTest)
#include "StockJournalTest.moc"
