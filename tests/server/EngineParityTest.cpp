/*
 * Runs one cellar through the embedded file engine and through a PostgreSQL database and expects
 * the same rows, order, messages and totals from both. The first class takes the engine as a test
 * parameter; the second covers what exists only on a server, such as its error states, row locks
 * and copies in either direction; the third follows a whole setup from making a cellar to backing
 * it up. Where two terminals matter, a test opens the same cellar twice and interleaves the calls,
 * so the order of the steps is the thing under test. The helpers turn a refused step into its
 * message and read stored values back with fresh tables or queries.
 */
#include "EngineCellar.h"
#include "PgCluster.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "data/JournalPurge.h"
#include "data/LookupList.h"
#include "data/ServerCellar.h"
#include "db/CellarCopy.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/PgEngine.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "db/Table.h"
#include "movements/StockMovement.h"
#include "shell/NewCellar.h"
#include "shell/StartupHousekeeping.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the step and hands back the message of the AppError it threw, or an empty text if it threw
// none. Callers look for a fragment in the result, so a step that wrongly succeeds fails the check
// too. Exceptions of other kinds pass through.
QString errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// Names no card: record() is given the cards table, and the tests that use this keep a single card
// in their cellar. The day and prices are fixed, so the quantity is what differs between two
// loads.
StockMovement load(double quantity)
{
    StockMovement m;
    m.kind = StockMovement::Kind::Load;
    m.quantity = quantity;
    m.purchasePrice = 4;
    m.salePrice = 6;
    m.day = db::toDays(QDate(2026, 12, 1));
    return m;
}

// Every stored value of every row, in the table's own order.
QList<QVariantList> rowsOf(db::Database& database, const QString& table, const QStringList& order)
{
    // The rows are collected in the order read, so comparing two results checks the sort as well
    // as the values: a row out of place fails like a wrong field. An empty order asks for no
    // particular sort.
    db::Table t(database, table);
    t.setSortedBy(order);
    t.open();
    QList<QVariantList> rows;
    for (t.first(); !t.eof(); t.next()) {
        QVariantList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row << t.field(c).value();
        rows << row;
    }
    return rows;
}

// Inserts by SQL and not through a db::Table, so the card appears without touching the state of
// tables a test has open. The name is a QVariant so that it can also be NULL.
void addCard(db::Database& database, const QString& code, const QVariant& name, double stock = 0)
{
    database.execute(QStringLiteral("INSERT INTO \"Schede\" (\"Codice\", \"Descrizione\", \"Quantita\") "
                                    "VALUES (?, ?, ?)"),
                     {code, name, stock});
}

// Asks the database with a new query, so the answer is the stored quantity and not what an open
// table still remembers.
double stockOf(db::Database& database, const QString& code)
{
    db::Query q(database);
    q.setSql(QStringLiteral("SELECT \"Quantita\" FROM \"Schede\" WHERE \"Codice\" = ?"), {code});
    q.open();
    return q.value(0, 0).toDouble();
}

}

// What the tables, the rules and the movements do is the same whichever
// engine holds the cellar: each case runs on the embedded file and on a
// server database of the tests' own.
class EngineParityTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the slot named after a test plus "_data" before running it, and does not run
    // such slots as tests. The other _data slots here forward to this one, which has to supply the
    // "onServer" column their tests fetch.
    void engines_data() { addEngineRows(); }

    void theCopyReadsAsTheFileDoes()
    {
        // The second argument asks for a cellar that already has rows. The isEmpty() check in the
        // loop needs them: two empty tables would compare equal and prove nothing.
        EngineCellar file(false, true), server(true, true);
        auto a = file.open(), b = server.open();
        // Without this, a server cellar that quietly opened as a file would be compared with its
        // own kind and pass.
        QVERIFY(b->onServer());
        const QList<QPair<QString, QStringList>> tables = {{"Schede", {"Descrizione", "Anno"}},
                                                           {"Giornale", {"Data", "Codice"}},
                                                           {"Configurazione", {}},
                                                           {"Stampe", {"Ordine"}},
                                                           {"Indici", {}}};
        for (const auto& [table, order] : tables) {
            const QList<QVariantList> expected = rowsOf(*a, table, order);
            QVERIFY2(!expected.isEmpty(), qPrintable(table));
            QCOMPARE(rowsOf(*b, table, order), expected);
        }
        // The card window's lookup lists, each value in the spelling of its first card.
        const std::vector<QStringList> lists = data::readLookupLists(*a);
        // The lists are read from the file first and checked for content, for the same reason as
        // the tables: equal but empty lists would say nothing about spelling or order.
        QVERIFY(!lists.empty() && !lists.front().isEmpty());
        QCOMPARE(data::readLookupLists(*b), lists);
    }

    // Case is ignored, accents decide only between otherwise equal names,
    // NULL comes first; DISTINCT lists a name in any case once.
    void trickyNamesSortAndGroupAsOnTheFile_data() { engines_data(); }
    void trickyNamesSortAndGroupAsOnTheFile()
    {
        QFETCH(bool, onServer);
        // The work sits in a function of its own so that an AppError from any database call in it
        // is reported with its message. A failing QCOMPARE in there returns from that function
        // alone, which is enough because nothing follows the call here.
        try {
            trickyNames(onServer);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

private:
    // Kept out of the slots, since Qt Test runs private slots as tests and this one needs an
    // argument from its caller.
    void trickyNames(bool onServer)
    {
        EngineCellar cellar(onServer);
        auto database = cellar.open();
        const QVariantList names = {
            "l'Arco",  "Larco",    "L'arco",  "Élan",    "elan",         "Elan",        "eland",
            "",        QVariant(), "Cà Nova", "ca nova", "Ca Nova",      "Caffè",       "caffe",
            "Zibibbo", "ZIBIBBO",  "Àbc",     "abc",     "D'Alessandro", "Dalessandro", "d alessandro"};
        // Codes run from C01 to C21 in the order of the list. The padding to two digits makes
        // their text order the insertion order, C02 before C10, which the second sort key relies
        // on.
        int n = 0;
        for (const QVariant& name : names)
            database->execute(QStringLiteral("INSERT INTO \"Schede\" (\"Codice\", \"Produttore\") VALUES (?, ?)"),
                              {QStringLiteral("C%1").arg(++n, 2, 10, QLatin1Char('0')), name});
        // Names that differ in case alone are equal to the first key, so the code settles them:
        // "l'Arco" is C01 and comes before "L'arco", C03.
        db::Table cards(*database, QStringLiteral("Schede"));
        cards.setSortedBy({QStringLiteral("Produttore"), QStringLiteral("Codice")});
        cards.open();
        QStringList order;
        for (cards.first(); !cards.eof(); cards.next())
            order << (cards.field("Produttore").isNull() ? QStringLiteral("<null>")
                                                         : cards.field("Produttore").asString());
        // Accents are weighed before the code is: "Cà Nova" was inserted as C10, ahead of "ca
        // nova" (C11) and "Ca Nova" (C12), yet it sorts after both. NULL and the empty text stay
        // two separate entries, which is why NULL is spelled out as "<null>".
        const QStringList expectedOrder = {
            "<null>", "",      "abc",          "Àbc",          "ca nova",     "Ca Nova", "Cà Nova",
            "caffe",  "Caffè", "d alessandro", "D'Alessandro", "Dalessandro", "elan",    "Elan",
            "Élan",   "eland", "l'Arco",       "L'arco",       "Larco",       "Zibibbo", "ZIBIBBO"};
        QCOMPARE(order, expectedOrder);

        // Which spelling stands for a group is not checked here, so the results are put in lower
        // case before comparing. The 21 names shrink to 17, because four pairs differ in case
        // alone: "ca nova", "elan", "l'arco" and "zibibbo". Accented names keep a group of their
        // own.
        db::Query distinct(*database);
        distinct.setSql(data::distinctValuesSql(QStringLiteral("Schede"), QStringLiteral("Produttore")));
        distinct.open();
        QStringList grouped;
        for (int r = 0; r < distinct.rowCount(); ++r)
            grouped << (distinct.value(r, 0).isNull() ? QStringLiteral("<null>")
                                                      : distinct.value(r, 0).toString().toLower());
        QCOMPARE(grouped,
                 QStringList({"<null>", "", "abc", "àbc", "ca nova", "cà nova", "caffe", "caffè", "d alessandro",
                              "d'alessandro", "dalessandro", "elan", "élan", "eland", "l'arco", "larco", "zibibbo"}));
    }

private slots:
    // The server's collation, the file's and the program's own comparison and
    // sort keys give one order to names where hand-made orders go wrong
    // (letters of their own such as "Æ", "Ø", "Đ", "Œ", "ß", ligatures, other
    // scripts, punctuation and digits), so rows held in memory re-sort as
    // either engine would.
    void theServersOrderIsTheFilesAndTheProgramsOrder()
    {
        // The doubled comma near the end yields an empty name, as split() keeps empty parts.
        // "étna" is there twice, once as a plain e with a combining accent and once with the
        // single accented letter, so both ways of writing it are ordered.
        const QStringList names =
            QString::fromUtf8(
                "Zola,Æble,aeble,Øl,ol,Ole,Đakovo,Dakovo,Djakovo,Œuvre,oeuvre,Ouvre,Straße,Strasse,Strase,ﬁano,fiano,"
                "Fiano,Ölgrube,Oelgrube,Ørsted,Łódź,Lodz,Ħamrun,İzmir,izmir,Ýmir,Þingvellir,Thingvellir,ðe,de,"
                "L’Arco,L'Arco,Larco,l’arco,—Riserva,Riserva — 2019,Riserva 2019,Prezzo €,prezzo e,10 anni,9 anni,"
                "_primo,~tilde,(Bis),Ωmega,ωmega,omega,Жемчужина,жемчужина,Zhemchuzhina,中文,日本酒,😀 Vino,Vino,vino,"
                "àrneis,Arneis,e\u0301tna,étna,etna,,Zibibbo,ZIBIBBO")
                .split(',');
        // Each call fills a new cellar with the same names and lets the engine sort them. The code
        // is the tie-breaker, padded to three digits so that equal names come out in the order of
        // the list.
        auto inOrderOf = [&](bool onServer) {
            EngineCellar cellar(onServer);
            auto database = cellar.open();
            int n = 0;
            for (const QString& name : names)
                database->execute(QStringLiteral("INSERT INTO \"Schede\" (\"Codice\", \"Produttore\") VALUES (?, ?)"),
                                  {QStringLiteral("C%1").arg(++n, 3, 10, QLatin1Char('0')), name});
            db::Query sorted(*database);
            sorted.setSql(QStringLiteral(
                "SELECT \"Produttore\" FROM \"Schede\" ORDER BY \"Produttore\" COLLATE ENOCELL, \"Codice\""));
            sorted.open();
            QStringList order;
            for (int r = 0; r < sorted.rowCount(); ++r)
                order << sorted.value(r, 0).toString();
            return order;
        };
        const QStringList onServer = inOrderOf(true);
        // Stable sorts, because names that compare as equal must keep the list's order, just as
        // the code keeps it in the SQL above. An unstable sort could swap "Zola"-like ties at
        // random and fail without any fault in the comparison.
        QStringList byComparison = names, byKeys = names;
        std::stable_sort(byComparison.begin(), byComparison.end(),
                         [](const QString& a, const QString& b) { return db::compareText(a, b) < 0; });
        std::stable_sort(byKeys.begin(), byKeys.end(),
                         [](const QString& a, const QString& b) { return db::sortKey(a) < db::sortKey(b); });
        // The server's order is the yardstick for the other three. Agreement alone would not show
        // that the order is a sensible one, so the last two checks pin down where two of the
        // special letters fall.
        QCOMPARE(byComparison, onServer);
        QCOMPARE(byKeys, onServer);
        QCOMPARE(inOrderOf(false), onServer);
        // The letters of their own sort among the Latin ones, not after "Z".
        QVERIFY(onServer.indexOf(QString::fromUtf8("Æble")) < onServer.indexOf(QStringLiteral("Zola")));
        QVERIFY(onServer.indexOf(QString::fromUtf8("Œuvre")) < onServer.indexOf(QStringLiteral("Zola")));
    }

    // A post writes only if the row still holds what was read for editing.
    void staleEditIsRefusedWithTheSameMessage_data() { engines_data(); }
    void staleEditIsRefusedWithTheSameMessage()
    {
        QFETCH(bool, onServer);
        EngineCellar cellar(onServer);
        // Two connections to one cellar stand for two terminals; what one commits is news to the
        // other.
        auto first = cellar.open(), second = cellar.open();
        addCard(*first, QStringLiteral("A"), QStringLiteral("Barolo"), 10);
        db::Table mine(*first, QStringLiteral("Schede"));
        mine.open();
        mine.edit();
        mine.field("Descrizione").setAsString(QStringLiteral("Barolo Riserva"));
        // The other terminal changes "Note" while this edit touches "Descrizione". The post is
        // still refused, so the check covers the row as it was read and not just the fields being
        // written.
        second->execute(QStringLiteral("UPDATE \"Schede\" SET \"Note\" = 'theirs'"));
        const QString error = errorOf([&] { mine.post(); });
        QVERIFY2(error.contains(QLatin1String("Another user changed this record")), qPrintable(error));
        // The refused edit is dropped first; the second edit() then starts from the row as it now
        // stands. That is why the same change goes through and the other terminal's note survives,
        // as the query below confirms.
        mine.cancel();
        mine.edit();
        mine.field("Descrizione").setAsString(QStringLiteral("Barolo Riserva"));
        mine.post();
        db::Query q(*second);
        q.setSql(QStringLiteral("SELECT \"Descrizione\", \"Note\" FROM \"Schede\""));
        q.open();
        QCOMPARE(q.value(0, 0).toString(), QStringLiteral("Barolo Riserva"));
        QCOMPARE(q.value(0, 1).toString(), QStringLiteral("theirs"));
    }

    // Two terminals load the same wine, each from the card it read before
    // the other's load: both loads count.
    void movementsOfTwoTerminalsAddUp_data() { engines_data(); }
    void movementsOfTwoTerminalsAddUp()
    {
        QFETCH(bool, onServer);
        EngineCellar cellar(onServer);
        auto first = cellar.open(), second = cellar.open();
        addCard(*first, QStringLiteral("A"), QStringLiteral("Barolo"), 10);
        db::Table cards1(*first, QStringLiteral("Schede")), journal1(*first, QStringLiteral("Giornale"));
        db::Table cards2(*second, QStringLiteral("Schede")), journal2(*second, QStringLiteral("Giornale"));
        // All four tables are opened before either load, so both terminals hold a card that reads
        // 10. Opening one later would let it see the first load and the test would no longer
        // exercise stale readings.
        for (db::Table* t : {&cards1, &journal1, &cards2, &journal2})
            t->open();
        QCOMPARE(cards1.field("Quantita").asFloat(), 10.0);
        QCOMPARE(cards2.field("Quantita").asFloat(), 10.0);
        // The second terminal takes the stock from 10 to 15, then the first adds 3 while its own
        // card still came from the reading of 10. Writing back 10 + 3 = 13 would lose the load of
        // 5; the result has to be 18, and the first terminal's open table must show it too.
        load(5).record(cards2, journal2);
        load(3).record(cards1, journal1);
        QCOMPARE(stockOf(*second, QStringLiteral("A")), 18.0);
        QCOMPARE(cards1.field("Quantita").asFloat(), 18.0);
        db::Query journal(*second);
        journal.setSql(QStringLiteral("SELECT sum(\"Quantita\"), count(*) FROM \"Giornale\""));
        journal.open();
        QCOMPARE(journal.value(0, 0).toDouble(), 8.0);
        QCOMPARE(journal.value(0, 1).toInt(), 2);
    }

    // Another terminal's commit reaches the open tables.
    void anotherTerminalsCommitIsSeen_data() { engines_data(); }
    void anotherTerminalsCommitIsSeen()
    {
        QFETCH(bool, onServer);
        EngineCellar cellar(onServer);
        auto first = cellar.open(), second = cellar.open();
        addCard(*first, QStringLiteral("A"), QStringLiteral("Barolo"));
        db::Table cards(*first, QStringLiteral("Schede"));
        cards.open();
        QCOMPARE(cards.recordCount(), 1);
        // Taken after this connection's own insert and after the table is open, so a later
        // difference comes from the other terminal. The test looks only for a different value, not
        // for a larger one.
        const quint64 before = first->changeStamp(QStringLiteral("Schede"));
        addCard(*second, QStringLiteral("B"), QStringLiteral("Arneis"));
        // News of the other commit may need time to arrive, so the stamp is compared after this
        // wait.
        awaitOthersNotice(*first);
        QVERIFY(first->changeStamp(QStringLiteral("Schede")) != before);
        // The table is neither closed nor reopened: moving to the first row is enough for it to
        // show the second card.
        cards.first();
        QCOMPARE(cards.recordCount(), 2);
    }

    // Every movement of the chosen day, whatever its time, and before goes.
    void purgeTakesTheDayWhole_data() { engines_data(); }
    void purgeTakesTheDayWhole()
    {
        QFETCH(bool, onServer);
        EngineCellar cellar(onServer);
        auto database = cellar.open();
        for (const char* day : {"2026-11-30", "2026-12-01", "2026-12-01 23:59:59", "2026-12-02", "9999-12-31"})
            database->execute(QStringLiteral("INSERT INTO \"Giornale\" (\"Causale\", \"Data\", \"Quantita\") "
                                             "VALUES ('C', ?, 1)"),
                              {QString::fromLatin1(day)});
        // A movement with no date at all. It counts as old: the purge up to 1 December takes the
        // rows of 30 November, the two of 1 December (one at 23:59:59) and this one, which makes
        // 4.
        database->execute(QStringLiteral("INSERT INTO \"Giornale\" (\"Causale\", \"Quantita\") VALUES ('C', 1)"));
        const double day = db::toDays(QDate(2026, 12, 1));
        QCOMPARE(countJournalToPurge(*database, day), 4);
        QCOMPARE(purgeJournal(*database, day), 4);
        // Two rows are left, 2 December and 9999-12-31. The last has no following day with a
        // four-digit year, so an upper limit built from the next day has to cope with it.
        QCOMPARE(countJournalToPurge(*database, db::toDays(QDate(9999, 12, 31))), 2);
        QCOMPARE(purgeJournal(*database, db::toDays(QDate(9999, 12, 31))), 2);
    }
};
ENOCELL_TEST(EngineParityTest)

// What only the server does: its messages, its locks, its backup.
class ServerEngineTest : public QObject {
    Q_OBJECT
private slots:
    void unreachableRefusedOrEmptyServerIsNamedWithoutItsPassword()
    {
        PgCluster& cluster = PgCluster::shared();
        // This database exists and accepts the login but has no tables, which is the third case
        // below.
        const QString empty = cluster.createDatabase();
        struct Case {
            QString connection;
            const char* expected;
        };
        // The three cases fail at successive stages: no server at that socket folder, a server
        // that has no such database, and a login that succeeds but finds no cellar. Each carries a
        // password, so each message can be checked for leaking it.
        const QList<Case> cases = {
            {QStringLiteral("host=/nonexistent/folder dbname=cellar user=bar password=s3cret-Word"),
             "The database server bar@/nonexistent/folder/cellar cannot be reached"},
            {QStringLiteral("host=%1 dbname=nobody_here user=%2 password=s3cret-Word")
                 .arg(cluster.socketDir(), cluster.user()),
             "refused the login"},
            {empty + QStringLiteral(" password=s3cret-Word"), "holds no Enocell cellar"},
        };
        for (const Case& c : cases) {
            TempDataDir dir;
            // The embedded file goes and a connection file takes its place. The database is still
            // opened under the embedded file's path; the connection file found for that path is
            // what sends open() to the server.
            QVERIFY(QFile::remove(dir.databasePath()));
            QFile file(db::Database::serverFileFor(dir.databasePath()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(c.connection.toUtf8());
            // Closed before open() reads it, so that the text is on disk and not in this object's
            // buffer.
            file.close();
            db::Database database;
            database.setFileName(dir.databasePath());
            const QString error = errorOf([&] { database.open(); });
            QVERIFY2(error.contains(QLatin1String(c.expected)), qPrintable(error));
            QVERIFY2(!error.contains(QLatin1String("s3cret")), qPrintable(error));
            // A failed open must leave the object closed, not half connected.
            QVERIFY(!database.isOpen());
        }
    }

    // An administrator tells the terminals apart by their names on the server.
    void eachTerminalIsNamedOnTheServer()
    {
        EngineCellar cellar(true);
        auto terminal = cellar.open();
        db::Query name(*terminal);
        // The server itself is asked, so this checks the name that reached the session and not the
        // one the program meant to send.
        name.setSql(QStringLiteral("SELECT current_setting('application_name')"));
        name.open();
        QCOMPARE(name.value(0, 0).toString(), QStringLiteral("enocell on ") + QSysInfo::machineHostName());
    }

    // Each failure the server reports reads as one message a person at a
    // till can act on, without the server's own words.
    void eachServerFailureIsToldInTheProgramsWords_data()
    {
        // Each row pairs a PostgreSQL error state with a fragment of the program's message for it.
        // The last one stands for states without wording of their own, where the message points to
        // the log.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected");
        QTest::newRow("restart") << "57P01"
                                 << "(the server restarted, or the network failed): what you just did was not stored";
        QTest::newRow("disk full") << "53100"
                                   << "The cellar server's disk is full";
        QTest::newRow("memory") << "53200"
                                << "short of memory";
        QTest::newRow("no right") << "42501"
                                  << "does not let this terminal's user do that";
        QTest::newRow("lock") << "55P03"
                              << "kept it locked longer";
        QTest::newRow("other") << "XX000"
                               << "the reason is in Enocell's log";
    }
    void eachServerFailureIsToldInTheProgramsWords()
    {
        QFETCH(QString, state);
        QFETCH(QString, expected);
        EngineCellar cellar(true);
        auto terminal = cellar.open();
        // The DO block raises an error with the chosen state, so a full disk or a lost server can
        // be reported without causing one. Its text is made recognisable so the check below can
        // tell that it was kept out of the message.
        const QString error = errorOf([&] {
            terminal->execute(
                QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'words of the server' USING ERRCODE = '%1'; END $$")
                    .arg(state));
        });
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("words of the server")), qPrintable(error));
    }

    // A writer waits for another terminal's row lock only so long, then
    // gives the embedded engine's message; once the lock goes, a retry works.
    void writerGivesUpOnALockHeldTooLongThenARetrySucceeds()
    {
        EngineCellar cellar(true);
        auto first = cellar.open(), second = cellar.open();
        addCard(*first, QStringLiteral("A"), QStringLiteral("Barolo"), 10);
        // Shortens the wait for this session alone, so the test does not sit through the usual
        // limit.
        first->execute(QStringLiteral("SET lock_timeout = '200ms'"));
        db::Table cards1(*first, QStringLiteral("Schede")), journal1(*first, QStringLiteral("Giornale"));
        db::Table cards2(*second, QStringLiteral("Schede"));
        cards1.open();
        journal1.open();
        cards2.open();
        {
            // The block decides how long the lock lasts: the row is released when the transaction
            // object goes at its end. The retry after the block depends on that.
            db::Transaction holding(*second);
            cards2.edit(); // the row stays locked until the transaction ends
            const QString error = errorOf([&] { load(2).record(cards1, journal1); });
            QVERIFY2(error.contains(QLatin1String("kept it locked longer")), qPrintable(error));
            cards2.cancel();
        }
        // The stock must be 12 and the journal must hold one line. Had the refused attempt left
        // anything behind, there would be 14 or a second line.
        load(2).record(cards1, journal1);
        QCOMPARE(stockOf(*second, QStringLiteral("A")), 12.0);
        db::Query journal(*second);
        journal.setSql(QStringLiteral("SELECT count(*) FROM \"Giornale\""));
        journal.open();
        QCOMPARE(journal.value(0, 0).toInt(), 1);
    }

    // The backup is an embedded file of every row, which that engine opens.
    void backupIsAnEmbeddedCopyOfEveryRow()
    {
        // The server and the file start with the same rows and receive the same extra card. The
        // file can therefore serve as the expected content when the server's backup is read.
        EngineCellar server(true, true);
        EngineCellar file(false, true);
        // Texts that the copy's line format escapes, a NULL beside an empty
        // text, a day with and without a time, a yes and a fraction.
        const QString insert = QStringLiteral(
            "INSERT INTO \"Schede\" (\"Codice\", \"Descrizione\", \"Note\", \"Degustazione\", \"Zona\", "
            "\"Incarta\", \"Quantita\", \"Ultimo_carico\", \"Scadenza\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The "\\N" entry is a backslash and an N as real text, which PostgreSQL's copy format
        // also uses to mark NULL, so it must come back as text. The fraction -2/3 has no exact
        // decimal form and shows whether digits are lost on the way through text.
        const QVariantList tricky = {"T\t1",     "a\\b\\",     "line\none\r\ntwo",   "\\N", QString(""), true,
                                     -2.0 / 3.0, "2026-12-01", "2027-03-04 10:20:30"};
        for (const EngineCellar* cellar : {&server, &file})
            cellar->open()->execute(insert, tricky);
        TempDataDir target;
        // The ready-made database is removed first, so whatever is opened at this path afterwards
        // was written by the copy.
        QVERIFY(QFile::remove(target.databasePath()));
        {
            // The block ends the engine's connection to the server before the copy is opened and
            // compared.
            db::PgEngine engine(server.connection());
            db::copyFromServer(engine, target.databasePath(), shippedFile(QStringLiteral("db/schema.sql")));
        }
        db::Database copy;
        copy.setFileName(target.databasePath());
        copy.open();
        QVERIFY(!copy.onServer());
        auto original = file.open();
        for (const char* table : {"Schede", "Giornale", "Configurazione", "Stampe", "Indici"})
            QCOMPARE(rowsOf(copy, table, {}), rowsOf(*original, table, {}));
        // The indexes too, built after the rows.
        const QString indexes = QStringLiteral(
            "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE type = 'index' "
            "AND sql IS NOT NULL ORDER BY name)");
        // Compares the statements that created the indexes, sorted by name. SQLite keeps no SQL
        // text for the indexes it makes by itself, hence the NULL filter.
        db::Statement copied(copy, indexes), shipped(*original, indexes);
        QVERIFY(copied.step() && shipped.step());
        // Makes sure the reference list has a known index in it, as two empty lists would match.
        QVERIFY(shipped.text(0).contains(QLatin1String("Giornale_Data")));
        QCOMPARE(copied.text(0), shipped.text(0));
    }

    // Moved over with its IDs, the cellar's next card takes the next ID.
    void copyKeepsIdsAndRefusesATakenDatabase()
    {
        EngineCellar server(true, true);
        auto database = server.open();
        db::Query max(*database);
        max.setSql(QStringLiteral("SELECT max(\"ID\") FROM \"Schede\""));
        max.open();
        const qint64 largest = max.value(0, 0).toLongLong();
        // With a largest ID of 1 or none, a counter still at its start could give the right answer
        // by chance.
        QVERIFY(largest > 1);
        db::Table cards(*database, QStringLiteral("Schede"));
        cards.open();
        cards.append();
        cards.field("Codice").setAsString(QStringLiteral("NEW"));
        cards.post();
        // The ID is read from the table after the post, so the table must have picked up the
        // number the database assigned. It follows the largest copied one.
        QCOMPARE(cards.field("ID").asInteger(), largest + 1);

        // The target is the database just used, which has tables, so the copy must refuse it
        // rather than mix two cellars.
        db::PgEngine engine(server.connection());
        TempDataDir other;
        const QString error = errorOf([&] {
            db::copyToServer(other.databasePath(), engine, shippedFile(QStringLiteral("db/server-schema.sql")));
        });
        QVERIFY2(error.contains(QLatin1String("already holds tables")), qPrintable(error));
    }
};
ENOCELL_TEST(ServerEngineTest)

// Setting a server cellar up, moving one over, and the start's housekeeping
// on it.
class ServerSetupTest : public QObject {
    Q_OBJECT
private slots:
    void madeMovedAndBackedUp()
    {
        const ServerCellar setup{QStringLiteral(ENOCELL_SHARE_DIR)};
        QTemporaryDir made;
        const QString connection = PgCluster::shared().createDatabase();
        const db::CopiedRows rows = setup.make(connection, made.path(), true);
        QVERIFY(!rows.isEmpty());
        QVERIFY(QFileInfo::exists(made.filePath("language.ini")));
        // The folder gets its settings, but no embedded database: the rows are on the server.
        QVERIFY(!QFileInfo::exists(made.filePath("enocell.mdb")));
        QVERIFY(cellarIn(made.path() + QLatin1Char('/'))); // no new cellar is offered there
        // A second cellar in the same database is refused, and so is a
        // connection that would write its password into the file.
        QTemporaryDir again;
        QString error = errorOf([&] { setup.make(connection, again.filePath("x"), false); });
        QVERIFY2(error.contains(QLatin1String("already holds tables")), qPrintable(error));
        // The connection leads to a database that is already taken, yet the message is about the
        // password, so the password is checked before the tables are.
        error = errorOf([&] { setup.make(connection + " password=s3cret-Word", again.filePath("y"), false); });
        QVERIFY2(error.contains(QLatin1String("holds a password")) && !error.contains(QLatin1String("s3cret")),
                 qPrintable(error));
        // A refused setup must not leave a connection file behind, least of all one with the
        // password in it.
        QVERIFY(!QFileInfo::exists(again.filePath("y/enocell.server")));
        // A text libpq cannot read is looked at for a password too, and no
        // piece of it is shown.
        error = errorOf(
            [&] { setup.make("postgresql://enocell:TopSecret99@[bad/cellar", again.filePath("z"), false); });
        QVERIFY2(error.contains(QLatin1String("holds a password")) && !error.contains(QLatin1String("Secret")),
                 qPrintable(error));
        // Only its owner reads the connection file.
        QCOMPARE(QFile::permissions(made.filePath("enocell.server")) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        // The embedded demo cellar moved over holds every row it had.
        TempDataDir from(true);
        QTemporaryDir moved;
        // moveOver() reports how many rows it copied per table. The loop below compares each
        // number with a count on the original, so a table that lost rows is caught by name; the
        // contents of two tables are compared at the end.
        const db::CopiedRows copied = setup.moveOver(PgCluster::shared().createDatabase(), from.path(), moved.path());
        db::Database original;
        original.setFileName(from.databasePath());
        original.open();
        for (const auto& [table, count] : copied) {
            db::Query q(original);
            // The table name is placed in the text, in quotes, because SQL parameters can stand
            // for values but not for names.
            q.setSql(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
            q.open();
            QCOMPARE(count, q.value(0, 0).toLongLong());
        }
        // The start checks the server; the backup, taken once it is up, is
        // opened by the embedded engine with every card.
        const QString dataDir = moved.path() + QLatin1Char('/');
        const housekeeping::Outcome outcome = housekeeping::run(dataDir);
        QVERIFY2(outcome.notice.isEmpty(), qPrintable(outcome.notice.english()));
        QCOMPARE(setup.backUpWhenDue(db::Database::serverFileFor(moved.filePath("enocell.mdb")),
                                     moved.filePath("enocell_backup.mdb")),
                 ServerCellar::Backup::Taken);
        // A password written into the file by hand is used, with a word on
        // where it belongs.
        const QString serverFile = moved.filePath("enocell.server");
        {
            // Appends, so the connection already in the file stays and the password becomes one
            // more setting on a line of its own.
            QFile file(serverFile);
            QVERIFY(file.open(QIODevice::Append));
            file.write("password=s3cret-Word\n");
        }
        // The second start must still succeed with the changed file; only its notice differs. It
        // has to name the file and the better place for the password, without repeating the
        // password.
        const QString warning = housekeeping::run(dataDir).notice.english();
        QVERIFY2(warning.contains(serverFile) && warning.contains(QLatin1String("~/.pgpass"))
                     && !warning.contains(QLatin1String("s3cret")),
                 qPrintable(warning));
        db::Database backup;
        backup.setFileName(moved.filePath("enocell_backup.mdb"));
        // The backup is copied into the embedded cellar's folder and opened there, away from the
        // folder whose connection file leads to the server. The rows read next thus come from the
        // backup file.
        QVERIFY(QFile::copy(backup.fileName(), from.file("copy.mdb")));
        db::Database copy;
        copy.setFileName(from.file("copy.mdb"));
        copy.open();
        QCOMPARE(rowsOf(copy, "Schede", {"ID"}), rowsOf(original, "Schede", {"ID"}));
        auto onServer = std::make_unique<db::Database>();
        // Opened under the embedded name although the moved cellar lives on the server; the check
        // that follows proves the connection file was used. Sorting by ID gives both sides one
        // fixed order to compare.
        onServer->setFileName(moved.filePath("enocell.mdb"));
        onServer->open();
        QVERIFY(onServer->onServer());
        QCOMPARE(rowsOf(*onServer, "Giornale", {"ID"}), rowsOf(original, "Giornale", {"ID"}));
    }
};
ENOCELL_TEST(ServerSetupTest)

#include "EngineParityTest.moc"
