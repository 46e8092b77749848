#include "PrintTesting.h"
#include "TestMain.h"

#include "data/DataDirectorySetup.h"

#include <QFile>
#include <QTest>

// Every printout of the shipped catalogue runs over the demo cellar: the
// templates bind only what the main window offers.
class ShippedPrintoutsTest : public QObject {
    Q_OBJECT
private slots:
    void eachPrintoutPrints_data() { printing_test::addShippedPrintoutRows(); }
    void eachPrintoutPrints()
    {
        QFETCH(int, id);
        RunningProgram running([](TempDataDir& dir) {
            QFile::remove(dir.databasePath());
            DataDirectorySetup().createDatabase(dir.databasePath(), true);
        });
        printing_test::Preview p;
        running.modal.scripts = {printing_test::confirm(), printing_test::capture(p, running.main())};
        QAction* entry = printing_test::printEntry(running.main(), id);
        QVERIFY(entry);
        entry->trigger();
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join(" | ")));
        QVERIFY(p.shown);
        QVERIFY(p.lines.size() > 5);
        for (const QString& line : std::as_const(p.lines))
            QVERIFY2(!line.contains(QLatin1Char('[')), qPrintable(line)); // every token translated
    }
};

ENOCELL_TEST(ShippedPrintoutsTest)

#include "ShippedPrintoutsTest.moc"
