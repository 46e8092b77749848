#include "EngineCellar.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "data/SchemaUpgrade.h"
#include "data/WineListSettings.h"
#include "db/Database.h"

#include <QTest>

// The wine list's settings kept in the cellar on either engine: stored and
// read back whole, refused whole, and made by the upgrade of an older cellar.
class WineListSettingsTest : public QObject {
    Q_OBJECT
public:
    explicit WineListSettingsTest(bool onServer) : m_onServer(onServer) {}

private:
    bool m_onServer;

    static data::WineListSettings ownSettings()
    {
        data::WineListSettings s;
        s.sections = {{"Rossi", "Reds", {"Rosso", "Red"}},
                      {"Bollicine", "", {"Spumante"}},
                      {"", "Orange wines", {"Orange", "Macerato"}}};
        s.currency = "CHF";
        s.currencyAfter = true;
        s.rounding = 0.5;
        s.address = "0.0.0.0:8181";
        return s;
    }

private slots:
    void storedSettingsReadBackOnAnotherConnection()
    {
        EngineCellar cellar(m_onServer);
        auto db = cellar.open();
        // Nothing stored yet: the defaults, sparkling wines first.
        const data::WineListSettings defaults = data::loadWineListSettings(*db);
        QCOMPARE(defaults, data::WineListSettings::defaults());
        QCOMPARE(defaults.sections.size(), 6);
        QCOMPARE(defaults.sections.first().name("en"), QString("Sparkling wines"));
        data::storeWineListSettings(*db, ownSettings());
        QCOMPARE(data::loadWineListSettings(*cellar.open()), ownSettings());
        // Stored again, the old sections go: none is left twice.
        data::WineListSettings fewer = ownSettings();
        fewer.sections.removeFirst();
        data::storeWineListSettings(*db, fewer);
        QCOMPARE(data::loadWineListSettings(*cellar.open()), fewer);
    }

    void refusedSettingsStoreNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("currency too long") << "currency";
        QTest::newRow("address without a port") << "address";
        QTest::newRow("rounding not offered") << "rounding";
        QTest::newRow("section without a title") << "title";
        QTest::newRow("types too long") << "types";
    }
    void refusedSettingsStoreNothing()
    {
        QFETCH(QString, what);
        EngineCellar cellar(m_onServer);
        auto db = cellar.open();
        data::storeWineListSettings(*db, ownSettings());
        data::WineListSettings bad = ownSettings();
        if (what == "currency")
            bad.currency = "EURO €";
        else if (what == "address")
            bad.address = "cantina.local";
        else if (what == "rounding")
            bad.rounding = 0.25;
        else if (what == "title")
            bad.sections[1].nameItalian.clear();
        else
            bad.sections[0].types = QStringList(30, "Rosso di Montalcino");
        if (what == "title")
            bad.sections[1].nameEnglish = "  ";
        QVERIFY_THROWS_EXCEPTION(AppError, data::storeWineListSettings(*db, bad));
        QCOMPARE(data::loadWineListSettings(*cellar.open()), ownSettings());
    }

    void olderCellarGetsTheTables()
    {
        EngineCellar cellar(m_onServer);
        cellar.dir().exec(R"(DROP TABLE "CartaVini")");
        cellar.dir().exec(R"(DROP TABLE "SezioniCarta")");
        auto db = cellar.open();
        QCOMPARE(data::loadWineListSettings(*db), data::WineListSettings::defaults());
        data::upgradeCellar(*db);
        data::upgradeCellar(*db); // a second start finds nothing to do
        data::storeWineListSettings(*db, ownSettings());
        QCOMPARE(data::loadWineListSettings(*cellar.open()), ownSettings());
        if (m_onServer) {
            // Other terminals hear of a change, as of every table's.
            auto other = cellar.open();
            other->changeStamp("CartaVini");
            const quint64 before = other->changeStamp("CartaVini");
            data::storeWineListSettings(*db, data::WineListSettings::defaults());
            awaitOthersNotice(*other);
            QVERIFY(other->changeStamp("CartaVini") != before);
        }
    }
};

// Texts, prices and addresses as the settings give them, whichever engine.
class WineListValuesTest : public QObject {
    Q_OBJECT
private slots:
    void pricesAsGuestsReadThem_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rounding");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        const QString nb = QString(QChar(0x00A0));
        QTest::newRow("as stored") << 12.34 << 0.0 << false << "en"
                                   << "€" + nb + "12.34";
        QTest::newRow("to ten cents") << 12.34 << 0.1 << false << "en"
                                      << "€" + nb + "12.30";
        QTest::newRow("half way up") << 12.35 << 0.1 << false << "en"
                                     << "€" + nb + "12.40";
        QTest::newRow("to fifty cents") << 12.25 << 0.5 << false << "en"
                                        << "€" + nb + "12.50";
        QTest::newRow("to fifty cents, down") << 12.24 << 0.5 << false << "en"
                                              << "€" + nb + "12.00";
        QTest::newRow("whole units") << 12.5 << 1.0 << false << "en"
                                     << "€" + nb + "13";
        QTest::newRow("after, Italian digits") << 1250.5 << 0.0 << true << "it"
                                               << "1.250,50" + nb + "€";
    }
    void pricesAsGuestsReadThem()
    {
        QFETCH(double, price);
        QFETCH(double, rounding);
        QFETCH(bool, after);
        QFETCH(QString, language);
        QFETCH(QString, text);
        data::WineListSettings s = data::WineListSettings::defaults();
        s.rounding = rounding;
        s.currencyAfter = after;
        QCOMPARE(s.priceText(price, QLocale(language)), text);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expectedHost");
        QTest::addColumn<int>("expectedPort");
        QTest::newRow("port alone") << "8080" << true << "127.0.0.1" << 8080;
        QTest::newRow("every address") << "0.0.0.0:80" << true << "0.0.0.0" << 80;
        QTest::newRow("IPv6 in brackets") << "[::1]:8081" << true << "::1" << 8081;
        QTest::newRow("IPv6 bare") << "::1:8081" << false << "" << 0;
        QTest::newRow("no port") << "192.168.1.5:" << false << "" << 0;
        QTest::newRow("port zero") << "0" << false << "" << 0;
        QTest::newRow("port too large") << "65536" << false << "" << 0;
        QTest::newRow("a name") << "cantina" << false << "" << 0;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, expectedHost);
        QFETCH(int, expectedPort);
        QString host;
        quint16 port = 0;
        QCOMPARE(data::WineListSettings::splitAddress(text, &host, &port), valid);
        if (valid) {
            QCOMPARE(host, expectedHost);
            QCOMPARE(int(port), expectedPort);
        }
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(WineListSettingsTest)
ENOCELL_TEST(WineListValuesTest)
#include "WineListSettingsTest.moc"
