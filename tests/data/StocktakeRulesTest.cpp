#include "EngineCellar.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "data/Stocktake.h"
#include "db/Database.h"
#include "db/DateValue.h"

#include <QTest>

// What a count keeps and refuses, on the cellar alone: the cards it takes,
// scans of a shared or unknown code, and a counted card deleted meanwhile.
class StocktakeRulesTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

    static void seed(const TempDataDir& dir)
    {
        addCard(dir, {{"Codice", "X1"}, {"Descrizione", "Zibibbo"}, {"Collocazione", "b2"}, {"Quantita", 4}});
        addCard(dir, {{"Codice", "X1"}, {"Descrizione", "Arneis"}, {"Collocazione", "B1"}, {"Quantita", 1}});
        addCard(dir, {{"Codice", "R1"},
                      {"Descrizione", "Barolo"},
                      {"Collocazione", "C1"},
                      {"Quantita", 2},
                      {"Gruppo", "Rossi"}});
    }

public:
    explicit StocktakeRulesTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void scansAndADeletedCard()
    {
        const EngineCellar cellar(m_onServer, false, seed);
        const auto database = cellar.open();
        data::Stocktake count(*database);
        const double day = db::toDays(QDate(2026, 5, 4));
        QCOMPARE(count.start({{}, "b"}, day, "B", false), 2);
        QVERIFY_THROWS_EXCEPTION(AppError, count.start({}, day, "again", true));
        // The shared code counts the first card on the shelves; a code of a
        // card the count does not take is kept apart.
        count.countScan("X1");
        count.countScan("X1");
        count.countScan("R1");
        const auto lines = count.lines();
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines.at(0).name, QString("Arneis"));
        QCOMPARE(lines.at(0).counted, std::optional<double>(2));
        QVERIFY(!lines.at(1).counted);
        QCOMPARE(lines.at(2).card, qint64(0));
        QCOMPARE(lines.at(2).code, QString("R1"));

        // Another terminal takes the Arneis away meanwhile.
        cellar.dir().exec(R"(DELETE FROM "Schede" WHERE "Descrizione" = 'Arneis')");
        QVERIFY_THROWS_EXCEPTION(AppError, count.post());
        QVERIFY(count.isOpen());
        count.setCount(lines.at(0).id, std::nullopt);
        count.setCount(lines.at(1).id, 3);
        QCOMPARE(count.post(), 1);
        QVERIFY(!count.isOpen());
        QCOMPARE(cellar.dir().scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Descrizione" = 'Zibibbo')").toDouble(),
                 3.0);
        QCOMPARE(cellar.dir().scalar(R"(SELECT count(*) FROM "Giornale" WHERE "Rettifica" = 1)").toInt(), 1);
        QCOMPARE(cellar.dir().days(R"(SELECT "Data" FROM "Giornale")"), day);
    }
};
ENOCELL_TEST_ON_BOTH_ENGINES(StocktakeRulesTest)
#include "StocktakeRulesTest.moc"
