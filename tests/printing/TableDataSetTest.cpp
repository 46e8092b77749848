/*
 * Checks how TableDataSet hands a cellar table to the report engine: first the type and value of
 * single fields read directly, then a whole preview run beside a card that is being edited. The
 * cellar is opened with its cards already seeded, and the second test compares both the printed
 * lines and the state of the table afterwards.
 */
#include "OpenCellar.h"
#include "PrintTesting.h"
#include "TestMain.h"

#include "printing/ReportSetup.h"
#include "printout/TableDataSet.h"

#include <QTest>

// The cellar's tables as the report engine reads them.
class TableDataSetTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    // Both tests pass the flag on to OpenCellar, so one instance of the class stays with one kind
    // of database throughout.
    explicit TableDataSetTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void valuesInTheEnginesTypes()
    {
        OpenCellar running(
            [](TempDataDir& dir) {
                addCard(dir, {{"Descrizione", "Barolo"},
                              {"Quantita", 6},
                              {"Prezzo_Acq", 20.5},
                              {"Incarta", 1},
                              {"Scadenza", "2030-06-01"},
                              {"Ultimo_carico", "2026-02-01 10:30:00"}});
            },
            m_onServer);
        TableDataSet cards("Schede", running.context.cards());
        QVERIFY(cards.fieldNames().contains("Pronto"));
        // The seed gives no Valore, yet the data set offers it as a field and works it out below.
        QVERIFY(cards.fieldNames().contains("Valore"));
        cards.beginReport();
        cards.first();
        QVERIFY(!cards.eof());
        QCOMPARE(cards.value("Descrizione"), QVariant(QStringLiteral("Barolo")));
        QCOMPARE(cards.value("Quantita").toDouble(), 6.0);
        QCOMPARE(cards.value("Incarta"), QVariant(true));
        QCOMPARE(cards.value("Scadenza"), QVariant(QDate(2030, 6, 1)));
        QCOMPARE(cards.value("Ultimo_carico"), QVariant(QDateTime(QDate(2026, 2, 1), QTime(10, 30))));
        QVERIFY(!cards.value("Punti1").isValid()); // empty
        QVERIFY(!cards.value("Codice").isValid());
        // 6 bottles at a purchase price of 20.5 make 123.
        QCOMPARE(cards.value("Valore").toDouble(), 123.0);
        // Only one card was seeded, so one step reaches the end, where a field reads as an invalid
        // value and not as the last row's.
        cards.next();
        QVERIFY(cards.eof());
        QVERIFY(!cards.value("Descrizione").isValid());
        cards.endReport();
    }

    void theReportLeavesTheTableWhereItWas()
    {
        // A cursor of its own: a card being edited is neither posted nor moved,
        // and a template bound to the current record reads the values typed.
        OpenCellar running(
            [](TempDataDir& dir) {
                for (const char* name : {"Arneis", "Barolo", "Champagne"})
                    addCard(dir, {{"Descrizione", name}});
                printing_test::writeListTemplate(dir, "lista.frf", "Schede");
            },
            m_onServer);
        CellarContext& form = running.context;
        db::Table& cards = form.cards();
        // Barolo is the second of three cards, so a cursor moved by the report would show up as a
        // row other than 1.
        QVERIFY(cards.locate("Descrizione", "Barolo"));
        cards.edit();
        cards.field("Descrizione").setAsString("Barolo, typed");
        printing_test::Preview p;
        running.modal.scripts = {printing_test::capture(p, form)};
        form.reportComponent().loadFromFile(running.dir.file("lista.frf"));
        setUpReport(form);
        form.reportComponent().prepareAndPreview();
        // The typed name appears in Barolo's place although it has not been posted, and the other
        // two rows come from the table as stored.
        QCOMPARE(p.lines, (QStringList{"Arneis", "Barolo, typed", "Champagne"}));
        QVERIFY(cards.isEditing());
        QCOMPARE(cards.currentRow(), 1);
        cards.cancel();
        // cancel() drops an edit still pending but would not undo one already written, so a count
        // of 0 shows that the report posted nothing.
        QCOMPARE(running.dir.scalar("SELECT count(*) FROM \"Schede\" WHERE \"Descrizione\" LIKE '%typed%'").toInt(), 0);
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(TableDataSetTest)

#include "TableDataSetTest.moc"
