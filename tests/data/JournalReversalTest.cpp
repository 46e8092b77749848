/*
 * Reverses journal movements in a temporary cellar and reads the tables back as flat text to
 * compare them. Each test builds its own EngineCellar, with m_onServer choosing the engine, and
 * seeds it through the static helpers. The helpers write a card and its movements separately, so
 * the stock given to a card must already include the movements added beside it. Tests that call
 * data::reverseMovement open a Database on the same path, while the checks read through other
 * connections and so see what was committed.
 */
#include "EngineCellar.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "data/JournalPurge.h"
#include "data/JournalReversal.h"
#include "data/SchemaUpgrade.h"
#include "data/Stocktake.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"

#include <QTest>

// A movement corrected by its opposite: both stay, the pair is marked, the
// card's stock comes back, and whatever is refused leaves everything as it was.
class JournalReversalTest : public QObject {
    Q_OBJECT

    static qint64 addMovement(const TempDataDir& dir, const char* kind, double quantity, const QString& code = "BAR-16",
                              const QString& name = "Barolo", const QString& vintage = "2016")
    {
        // Writes the journal row alone and leaves the card's stock as it is. The default code,
        // name and vintage are those of addBarolo, so the movement finds that card.
        dir.exec(
            R"(INSERT INTO "Giornale" ("Causale","Data","Codice","Descrizione","Anno","Quantita","Prezzo_acq","Prezzo_ven")
                    VALUES (?, '2026-11-02', ?, ?, ?, ?, 10.5, 23))",
            {kind, code, name, vintage, quantity});
        // The highest ID is the row just inserted, as long as nothing else writes to the journal
        // in between.
        return dir.scalar(R"(SELECT max("ID") FROM "Giornale")").toLongLong();
    }
    static qint64 addBarolo(const TempDataDir& dir, double stock)
    {
        // The prices differ from the movement's 10.5 and 23 on purpose: a reversal that took them
        // from the card, or wrote them to it, would show.
        return addCard(dir, {{"Codice", "BAR-16"},
                             {"Descrizione", "Barolo"},
                             {"Anno", "2016"},
                             {"Quantita", stock},
                             {"Prezzo_Acq", 11.0},
                             {"Prezzo_Ven", 25.0},
                             {"Ultimo_carico", "2026-11-02"}});
    }
    // Every value of the rows a query reads, "-" for NULL.
    static QString rows(const TempDataDir& dir, const QString& sql)
    {
        // A connection of its own, so a change still pending in the caller's transaction does not
        // appear here.
        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        db::Query q(database);
        q.setSql(sql);
        q.open();
        QStringList all;
        // Cells are joined by a space and rows by a bar, as in "C 3 1 | S -5 -". No rows give an
        // empty string, and an empty text stays distinct from NULL.
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << (q.value(r, c).isNull() ? QStringLiteral("-") : q.text(r, c));
            all << cells.join(' ');
        }
        return all.join(" | ");
    }
    static QString journal(const TempDataDir& dir)
    {
        return rows(dir, R"(SELECT "ID", "Causale", "Data", "Quantita", "Prezzo_acq", "Prezzo_ven", "Storno",
                            "Stornato" FROM "Giornale" ORDER BY "ID")");
    }

    static double today() { return db::toDays(QDate(2026, 12, 21)); }

    const bool m_onServer;

public:
    explicit JournalReversalTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void writesTheOppositeAndMarksThePair_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("stockBefore");
        QTest::addColumn<QString>("reversalKind");
        QTest::addColumn<double>("stockAfter");
        // Stock after is stock before minus the quantity: 14 - 12 = 2. The reversal may bring it
        // to exactly 0, as the next row shows.
        QTest::newRow("load") << "C" << 12.0 << 14.0 << "S" << 2.0;
        QTest::newRow("load of all the stock") << "C" << 12.0 << 12.0 << "S" << 0.0;
        QTest::newRow("unload") << "S" << -3.0 << 5.0 << "C" << 8.0;
        // The kind is swapped whatever the sign: a C of -2 becomes an S of +2, and the stock rises
        // from 0 to 2.
        QTest::newRow("load of minus 2") << "C" << -2.0 << 0.0 << "S" << 2.0;
        QTest::newRow("load of a half") << "C" << 0.5 << 0.5 << "S" << 0.0;
    }
    void writesTheOppositeAndMarksThePair()
    {
        QFETCH(QString, kind);
        QFETCH(double, quantity);
        QFETCH(double, stockBefore);
        QFETCH(QString, reversalKind);
        QFETCH(double, stockAfter);
        const EngineCellar cellar(m_onServer);
        const TempDataDir& dir = cellar.dir();
        const qint64 card = addBarolo(dir, stockBefore);
        const qint64 movement = addMovement(dir, qPrintable(kind), quantity);
        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        // The added 0.75 is 18:00, yet the date read back below must be the plain day.
        const qint64 reversal = data::reverseMovement(database, movement, today() + 0.75);
        database.close();

        QCOMPARE(dir.scalar(R"(SELECT count(*) FROM "Giornale")").toInt(), 2);
        // Storno on the new row points to the movement it reverses. Its own Stornato stays NULL,
        // shown as "-".
        QCOMPARE(rows(dir, QStringLiteral(R"(SELECT "Causale", "Data", "Codice", "Descrizione", "Anno", "Quantita",
                                             "Prezzo_acq", "Prezzo_ven", "Storno", "Stornato" FROM "Giornale"
                                             WHERE "ID" = %1)")
                               .arg(reversal)),
                 QStringList({reversalKind, "2026-12-21", "BAR-16", "Barolo", "2016", QString::number(-quantity),
                              "10.5", "23", QString::number(movement), "-"})
                     .join(' '));
        // The link runs the other way too: the original row holds the ID of its reversal.
        QCOMPARE(dir.scalar(R"(SELECT "Stornato" FROM "Giornale" WHERE "ID" = ?)", {movement}).toLongLong(), reversal);
        // Stock = journal: the pair adds up to nothing.
        QCOMPARE(dir.scalar(R"(SELECT sum("Quantita") FROM "Giornale")").toDouble(), 0.0);
        // Only the stock is corrected.
        QCOMPARE(rows(dir, QStringLiteral(R"(SELECT "Quantita", "Prezzo_Acq", "Prezzo_Ven", "Ultimo_carico"
                                             FROM "Schede" WHERE "ID" = %1)")
                               .arg(card)),
                 QString::number(stockAfter) + " 11 25 2026-11-02");
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("token");
        // The numbers select a case in the switch of the test below, so both must change together.
        QTest::newRow("reversed already") << 0 << "[GIO_ERR_GIA_STORNATO]";
        QTest::newRow("a reversal") << 1 << "[GIO_ERR_E_STORNO]";
        QTest::newRow("no such card") << 2 << "[GIO_ERR_SCHEDA_ASSENTE]";
        QTest::newRow("two such cards") << 3 << "[GIO_ERR_SCHEDE_UGUALI]";
        QTest::newRow("bottles gone since the load") << 4 << "[GIO_ERR_GIACENZA]";
        QTest::newRow("movement purged") << 5 << "[GIO_ERR_ASSENTE]";
    }
    void refusalsStoreNothing()
    {
        QFETCH(int, situation);
        QFETCH(QString, token);
        const EngineCellar cellar(m_onServer);
        const TempDataDir& dir = cellar.dir();
        // Situation 4 is prepared here and has no case below: 5 bottles left cannot give back a
        // load of 12.
        addBarolo(dir, situation == 4 ? 5 : 20);
        qint64 target = addMovement(dir, "C", 12);
        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        // Each case spoils one condition before the call under test. Case 1 aims at the reversal
        // itself instead of the original, and case 2 changes the card's vintage so that the
        // movement's 2016 matches none.
        switch (situation) {
        case 0: data::reverseMovement(database, target, today()); break;
        case 1: target = data::reverseMovement(database, target, today()); break;
        case 2: dir.exec(R"(UPDATE "Schede" SET "Anno" = '2017')"); break;
        case 3: addBarolo(dir, 20); break;
        case 5: dir.exec(R"(DELETE FROM "Giornale")"); break;
        }
        // Taken after the preparation, so the first, successful reversal of situations 0 and 1
        // belongs to the expected state.
        const QString journalBefore = journal(dir);
        const QString stockBefore = rows(dir, R"(SELECT "Quantita" FROM "Schede" ORDER BY "ID")");
        try {
            data::reverseMovement(database, target, today());
            QFAIL("the reversal was not refused");
        } catch (const AppError& e) {
            QCOMPARE(e.text().token(), token);
        }
        // The reads below use other connections and would miss a transaction left open, so it is
        // checked separately.
        QVERIFY(!database.inTransaction());
        database.close();
        QCOMPARE(journal(dir), journalBefore);
        QCOMPARE(rows(dir, R"(SELECT "Quantita" FROM "Schede" ORDER BY "ID")"), stockBefore);
    }

    void theEngineRefusesASecondReversalOfOneMovement()
    {
        const EngineCellar cellar(m_onServer);
        const TempDataDir& dir = cellar.dir();
        addBarolo(dir, 20);
        const qint64 movement = addMovement(dir, "C", 12);
        // Plain SQL goes around reverseMovement, which leaves the refusal to the database's own
        // unique index on Storno.
        const char* reversal = R"(INSERT INTO "Giornale" ("Causale", "Quantita", "Storno") VALUES ('S', -12, ?))";
        dir.exec(reversal, {movement});
        QVERIFY_THROWS_EXCEPTION(AppError, dir.exec(reversal, {movement}));
    }

    void theReversalOfACorrectionIsACorrection()
    {
        const EngineCellar cellar(m_onServer);
        const TempDataDir& dir = cellar.dir();
        addBarolo(dir, 20);
        const qint64 counted = addMovement(dir, "S", -3);
        dir.exec(R"(UPDATE "Giornale" SET "Rettifica" = 1 WHERE "ID" = ?)", {counted});
        const qint64 bought = addMovement(dir, "C", 5);
        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        const qint64 first = data::reverseMovement(database, counted, today());
        const qint64 second = data::reverseMovement(database, bought, today());
        // The -3 marked as a correction gives a C of 3 with the mark; the ordinary load gives an S
        // of -5 without it.
        QCOMPARE(rows(dir, QString(R"(SELECT "Causale", "Quantita", "Rettifica" FROM "Giornale" WHERE "ID" IN (%1, %2)
                                      ORDER BY "ID")")
                               .arg(first)
                               .arg(second)),
                 QString("C 3 1 | S -5 -"));
        // 20 + 3 - 5 = 18.
        QCOMPARE(dir.scalar(R"(SELECT "Quantita" FROM "Schede")").toDouble(), 18.0);
        database.close();
    }

    void anOlderCellarIsUpgradedAndKeepsItsRows()
    {
        const EngineCellar cellar(m_onServer);
        const TempDataDir& dir = cellar.dir();
        addBarolo(dir, 20);
        addMovement(dir, "C", 12);
        addMovement(dir, "S", -2);
        // The journal as earlier versions wrote it.
        dir.exec(R"(DROP INDEX "Giornale_Storno")");
        dir.exec(R"(DROP INDEX "Giornale_Stornato")");
        // The indexes had to go first, since SQLite refuses to drop a column that an index uses.
        dir.exec(R"(ALTER TABLE "Giornale" DROP COLUMN "Storno")");
        dir.exec(R"(ALTER TABLE "Giornale" DROP COLUMN "Stornato")");
        dir.exec(R"(ALTER TABLE "Giornale" DROP COLUMN "Rettifica")");
        dir.exec(R"(DROP TABLE "Conteggi")");
        dir.exec(R"(DROP TABLE "Inventari")");
        // Names columns present both before and after the upgrade; journal() would fail here on
        // the dropped ones.
        const char* const kRows = R"(SELECT "ID", "Causale", "Quantita" FROM "Giornale" ORDER BY "ID")";
        const QString before = rows(dir, kRows);

        db::Database database;
        database.setFileName(dir.databasePath());
        database.open();
        data::upgradeCellar(database);
        data::upgradeCellar(database); // a second start finds nothing to do
        QCOMPARE(rows(dir, kRows), before);
        // The lowest ID is the load of 12, so its reversal takes the card from 20 to 8.
        const qint64 first = dir.scalar(R"(SELECT min("ID") FROM "Giornale")").toLongLong();
        data::reverseMovement(database, first, today());
        // The marks are unique again: a second reversal is refused.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            dir.exec(R"(INSERT INTO "Giornale" ("Causale", "Quantita", "Storno") VALUES ('S', -12, ?))", {first}));
        // The purge takes the pair like any other rows.
        QCOMPARE(purgeJournal(database, today()), 3);
        // A stocktake has its tables.
        data::Stocktake count(database);
        QCOMPARE(count.start({}, today(), "all", true), 1);
        // 19 differs from the stock of 8, so posting has one correction to make.
        count.setCount(count.lines().front().id, 19);
        QCOMPARE(count.post(), 1);
        QCOMPARE(dir.scalar(R"(SELECT "Quantita" FROM "Schede")").toDouble(), 19.0);
        database.close();
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(JournalReversalTest)
#include "JournalReversalTest.moc"
