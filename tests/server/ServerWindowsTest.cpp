#include "../cards/CardWindow.h"
#include "../movements/MovementSession.h"
#include "../printing/PrintTesting.h"
#include "EngineCellar.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"
#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "db/Query.h"
#include "movements/InOutForm.h"
#include "movements/JournalForm.h"
#include "shell/Program.h"
#include "widgets/DBNavigator.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

void twoCards(TempDataDir& dir)
{
    addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Collocazione", "A01"}, {"Quantita", 6}});
    addCard(dir, {{"Codice", "S1"}, {"Descrizione", "Soave"}, {"Collocazione", "B02"}, {"Quantita", 12}});
}

// What the shipped printout with this ID shows over the demo cellar, with
// the selection window set up by `choose`.
QStringList printedLines(int id, bool onServer, const std::function<void(TSelezioneForm&)>& choose = {})
{
    RunningProgram running(
        [](TempDataDir& dir) {
            QFile::remove(dir.databasePath());
            DataDirectorySetup().createDatabase(dir.databasePath(), true);
        },
        {}, onServer);
    printing_test::Preview p;
    running.modal.scripts = {printing_test::confirm(choose), printing_test::capture(p, running.main())};
    QAction* entry = printing_test::printEntry(running.main(), id);
    if (!entry)
        return {QStringLiteral("no print entry %1").arg(id)};
    entry->trigger();
    return running.box.texts() + p.lines;
}

std::unique_ptr<db::Database> openCellarOf(const TempDataDir& dir)
{
    auto database = std::make_unique<db::Database>();
    database->setFileName(dir.databasePath());
    database->open();
    return database;
}

// The seed of a running program on one engine: the embedded file as made, or
// its rows moved onto the tests' server.
std::function<void(TempDataDir&)> onEngine(bool onServer, const std::function<void(TempDataDir&)>& seed)
{
    return [onServer, seed](TempDataDir& dir) {
        if (seed)
            seed(dir);
        if (onServer)
            moveToServer(dir);
    };
}

// A new card typed into the card window as a person does; returns what was
// stored of it, column by column.
QVariantList typedNewCard(bool onServer)
{
    CardWindow w(onEngine(onServer, twoCards));
    w.open([&](TfrmEnocell&) {
        w.click("btnNew");
        w.type("EditCODICE", "N1");
        w.type("EDITGruppo", "Rossi");
        w.type("EditDESCRIZION", "Nebbiolo d'Alba");
        w.type("EditANNO", "2021");
        w.type("EditCapacita", "0,75 l");
        w.type("EditPrezzoAcq", "12,50");
        w.type("EditP1", "88");
        w.click("btnConferma");
    });
    QVariantList row;
    for (const char* column :
         {"Codice", "Descrizione", "Anno", "Gruppo", "Capacita", "Collocazione", "Quantita", "Prezzo_Acq", "Ricarico",
          "Prezzo_Ven", "Prezzo_Bic", "Incarta", "Ultimo_carico", "Scadenza", "Scorta", "Punti1", "Punti2", "Note"})
        row << w.stored(QStringLiteral(R"(SELECT "%1" FROM "Schede" WHERE "Codice" = 'N1')").arg(column));
    row << w.errors();
    return row;
}

// The server drops every other connection to the cellar's database, as it
// does when it is restarted.
void dropOtherConnections(const TempDataDir& dir)
{
    QVERIFY(dir.scalar(QStringLiteral("SELECT bool_or(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                      "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                .toBool());
}

}

// The windows on a cellar held by a server behave as on the embedded file:
// each case runs on both.
class ServerWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void engines_data() { addEngineRows(); }

    // A card another terminal changed shows its stored values once the
    // window goes back to the first card.
    void anotherTerminalsEditReachesTheCardWindow_data() { engines_data(); }
    void anotherTerminalsEditReachesTheCardWindow()
    {
        QFETCH(bool, onServer);
        CardWindow w(onEngine(onServer, twoCards));
        w.open([&](TfrmEnocell&) {
            QCOMPARE(w.text("EditCODICE"), QStringLiteral("B1"));
            QCOMPARE(w.text("DBEdit9"), QStringLiteral("A01"));
            w.run.dir.exec(QStringLiteral(R"(UPDATE "Schede" SET "Collocazione" = 'Z99' WHERE "Codice" = 'B1')"));
            awaitOthersNotice(w.run.main().context().cards().database());
            QTest::mouseClick(w.find("DBNav")->findChild<QToolButton*>(QStringLiteral("Next")), Qt::LeftButton);
            QTest::mouseClick(w.find("DBNav")->findChild<QToolButton*>(QStringLiteral("First")), Qt::LeftButton);
            QCOMPARE(w.text("EditCODICE"), QStringLiteral("B1"));
            QCOMPARE(w.text("DBEdit9"), QStringLiteral("Z99"));
        });
        QCOMPARE(w.errors(), QStringList());
        QCOMPARE(w.run.dir.scalar(R"(SELECT "Collocazione" FROM "Schede" WHERE "Codice" = 'B1')").toString(), "Z99");
    }

    // What another terminal stores reaches the open card window and its list
    // within a second, with no action here: a changed card shows its new
    // values, a deleted one leaves the screen.
    void anotherTerminalsChangeShowsWithoutAnAction()
    {
        CardWindow w(onEngine(true, twoCards));
        w.open([&](TfrmEnocell&) {
            QCOMPARE(w.text("DBEdit9"), QStringLiteral("A01"));
            w.run.dir.exec(QStringLiteral(R"(UPDATE "Schede" SET "Collocazione" = 'Z99' WHERE "Codice" = 'B1')"));
            QTRY_COMPARE_WITH_TIMEOUT(w.text("DBEdit9"), QStringLiteral("Z99"), 1000);
            w.click("btnfind");
            const QAbstractItemModel* list = w.find<QAbstractItemView>("schedeGrid")->model();
            const auto listed = [list] {
                QStringList names;
                for (int row = 0; row < list->rowCount(); ++row)
                    names << list->index(row, 0).data().toString();
                return names.join(QLatin1Char(','));
            };
            QCOMPARE(listed(), QStringLiteral("B1,S1"));
            w.run.dir.exec(QStringLiteral(R"(UPDATE "Schede" SET "Descrizione" = 'Amarone' WHERE "Codice" = 'S1')"));
            QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringLiteral("S1,B1"), 1000);
            w.run.dir.exec(QStringLiteral(R"(DELETE FROM "Schede" WHERE "Codice" = 'B1')"));
            QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringLiteral("S1"), 1000);
            QCOMPARE(w.text("EditCODICE"), QStringLiteral("S1"));
        });
        QCOMPARE(w.errors(), QStringList());
    }

    // A card being edited keeps what was typed when another terminal changes
    // or deletes it; the window says so at once, and Confirm refuses it.
    void anEditedCardIsKeptAndTheChangeTold()
    {
        CardWindow w(onEngine(true, twoCards));
        w.open([&](TfrmEnocell&) {
            auto* notice = w.find<QLabel>("lblAltroTerminale");
            w.click("btnModify");
            w.type("DBEdit9", "Q11");
            w.run.dir.exec(QStringLiteral(R"(UPDATE "Schede" SET "Quantita" = 30 WHERE "Codice" = 'B1')"));
            QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 1000);
            QVERIFY2(notice->text().contains(QLatin1String("changed")), qPrintable(notice->text()));
            QCOMPARE(w.text("DBEdit9"), QStringLiteral("Q11"));
            w.click("btnConferma");
            QCOMPARE(w.errors().size(), 1);
            QCOMPARE(w.text("DBEdit9"), QStringLiteral("Q11"));
            w.click("btnAnnulla");
            QVERIFY(!notice->isVisible());
            QCOMPARE(w.text("EditGiacenza"), QStringLiteral("30"));
            w.click("btnModify");
            w.run.dir.exec(QStringLiteral(R"(DELETE FROM "Schede" WHERE "Codice" = 'B1')"));
            QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 1000);
            QVERIFY2(notice->text().contains(QLatin1String("deleted")), qPrintable(notice->text()));
            w.click("btnAnnulla");
        });
        QCOMPARE(w.run.dir.scalar(R"(SELECT count(*) FROM "Schede")").toInt(), 1);
    }

    // The load and unload list and the journal window follow another
    // terminal's movement too; the card chosen for a movement stays chosen.
    void theMovementWindowsFollowAnotherTerminal()
    {
        MovementSession s(twoCards, {}, true);
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 0); // Barolo
            drive::type(w.findChild<QWidget*>(QStringLiteral("Quant")), "3");
            auto* grid = w.findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"));
            const int stock = 10; // the list's stock column
            s.dir.exec(QStringLiteral(R"(UPDATE "Schede" SET "Quantita" = 30 WHERE "Codice" = 'B1')"));
            QTRY_COMPARE_WITH_TIMEOUT(grid->model()->index(0, stock).data().toString(), QStringLiteral("30"), 1000);
            drive::click(w.findChild<QWidget*>(QStringLiteral("BitBtn1")));
        });
        QCOMPARE(s.errors(), QStringList());
        QCOMPARE(s.dir.scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = 'B1')").toDouble(), 33.0);
        TfrmGiornale& journal = *s.program->frmGiornale;
        s.modal.scripts << [&](QDialog&) {
            const QAbstractItemModel* rows = journal.findChild<QAbstractItemView*>(QStringLiteral("DBGrid1"))->model();
            QCOMPARE(rows->rowCount(), 1);
            s.dir.exec(QStringLiteral(R"(INSERT INTO "Giornale" ("Causale", "Data", "Codice", "Descrizione", "Quantita")
                                         VALUES ('S', '2026-03-10', 'S1', 'Soave', -2))"));
            QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 2, 1000);
            journal.close();
        };
        Modal::run(journal);
    }

    // A card typed into a new record is stored alike on both engines, the
    // boxes left empty included.
    void aNewCardIsStoredAsOnTheFile()
    {
        const QVariantList onFile = typedNewCard(false);
        QCOMPARE(onFile.first().toString(), QStringLiteral("N1"));
        const QVariantList onServer = typedNewCard(true);
        QCOMPARE(onServer.size(), onFile.size());
        for (qsizetype i = 0; i < onFile.size(); ++i)
            QVERIFY2(onServer[i] == onFile[i] || (onServer[i].isNull() && onFile[i].isNull()),
                     qPrintable(QStringLiteral("%1: %2 on the server, %3 on the file")
                                    .arg(i)
                                    .arg(onServer[i].toString(), onFile[i].toString())));
    }

    // Every shipped printout shows over the server's copy of the demo
    // cellar what it shows over the file, line for line.
    void eachShippedPrintoutReadsAsOnTheFile_data() { printing_test::addShippedPrintoutRows(); }
    void eachShippedPrintoutReadsAsOnTheFile()
    {
        QFETCH(int, id);
        const QStringList onFile = printedLines(id, false);
        QVERIFY(onFile.size() > 5);
        QCOMPARE(printedLines(id, true), onFile);
    }

    // The inventory in each order the selection window offers, of one
    // group, reads the same on both engines: ties, empty values and the
    // descending price included.
    void eachPrintOrderReadsAsOnTheFile_data()
    {
        QTest::addColumn<int>("order");
        for (int i = 0; i < 8; ++i)
            QTest::addRow("order %d", i) << i;
    }
    void eachPrintOrderReadsAsOnTheFile()
    {
        QFETCH(int, order);
        const auto choose = [order](TSelezioneForm& w) {
            w.selGruppo->setFocus();
            QTest::keyClicks(w.selGruppo, QStringLiteral("Rossi"));
            w.selOrder->setFocus();
            QTest::keyClick(w.selOrder, Qt::Key_Home);
            for (int i = 0; i < order; ++i)
                QTest::keyClick(w.selOrder, Qt::Key_Down);
            QCOMPARE(w.selOrder->currentIndex(), order);
        };
        const QStringList onFile = printedLines(1, false, choose);
        QVERIFY(onFile.size() > 5);
        QCOMPARE(printedLines(1, true, choose), onFile);
    }

    // A card confirmed while the server is away keeps what was typed and
    // says so; confirmed again once the server is back, it is stored.
    void anEditOutlivesALostConnection()
    {
        CardWindow w(onEngine(true, twoCards));
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            w.type("DBEdit9", "Q11");
            dropOtherConnections(w.run.dir);
            w.click("btnConferma");
            QCOMPARE(w.errors().size(), 1);
            const QString error = w.errors().first();
            QVERIFY2(error.contains(QLatin1String("cellar server")) && !error.contains(QLatin1Char('\n')),
                     qPrintable(error));
            QVERIFY(w.find("btnConferma")->isVisible());
            QCOMPARE(w.text("DBEdit9"), QStringLiteral("Q11"));
            w.run.box.shown.clear();
            w.click("btnConferma");
            QCOMPARE(w.errors(), QStringList());
            QVERIFY(!w.find("btnConferma")->isVisible());
            // The new connection hears the other terminals again.
            w.run.dir.exec(QStringLiteral(R"(UPDATE "Schede" SET "Collocazione" = 'Z99' WHERE "Codice" = 'S1')"));
            awaitOthersNotice(w.run.main().context().cards().database());
            for (const char* move : {"Next", "First", "Next"})
                QTest::mouseClick(w.find("DBNav")->findChild<QToolButton*>(QLatin1String(move)), Qt::LeftButton);
            QCOMPARE(w.text("EditCODICE"), QStringLiteral("S1"));
            QCOMPARE(w.text("DBEdit9"), QStringLiteral("Z99"));
        });
        QCOMPARE(w.run.dir.scalar(R"(SELECT "Collocazione" FROM "Schede" WHERE "Codice" = 'B1')").toString(), "Q11");
    }

    // A movement after the server dropped the connection goes through at
    // once, written once: its transaction starts on a new connection.
    void aMovementAfterALostConnectionGoesThrough()
    {
        MovementSession s(twoCards, {}, true);
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 0); // Barolo
            drive::type(w.findChild<QWidget*>(QStringLiteral("Quant")), "3");
            dropOtherConnections(s.dir);
            drive::click(w.findChild<QWidget*>(QStringLiteral("BitBtn1")));
        });
        QCOMPARE(s.errors(), QStringList());
        QCOMPARE(s.journalRows(), 1);
        QCOMPARE(s.journal("Quantita").toDouble(), 3.0);
        QCOMPARE(s.dir.scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = 'B1')").toDouble(), 9.0);
    }

    // The server going away in the middle of a movement is told once, in
    // the language of the program, saying what to do; the server's own
    // words go to the log only. Nothing of the movement is stored.
    void aServerRestartInsideAMovementIsToldOnce()
    {
        MovementSession s(twoCards, {}, true);
        // The journal row's insert ends its own connection, as a restart
        // of the server does.
        s.dir.exec(QStringLiteral("CREATE FUNCTION restart_here() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"));
        s.dir.exec(QStringLiteral(R"(CREATE TRIGGER restart_here BEFORE INSERT ON "Giornale" )"
                                  "FOR EACH ROW EXECUTE FUNCTION restart_here()"));
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 0); // Barolo
            drive::type(w.findChild<QWidget*>(QStringLiteral("Quant")), "3");
            drive::click(w.findChild<QWidget*>(QStringLiteral("BitBtn1")));
        });
        QCOMPARE(s.errors().size(), 1);
        const QString error = s.errors().first();
        QVERIFY2(error.contains(
                     QLatin1String("the server restarted, or the network failed): what you just did was not stored")),
                 qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("FATAL")) && !error.contains(QLatin1String("CONTEXT")),
                 qPrintable(error));
        QCOMPARE(s.journalRows(), 0);
        QCOMPARE(s.dir.scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = 'B1')").toDouble(), 6.0);
    }

    // Terminals sharing one data directory each take the backup as they
    // start: one starting while another still copies neither removes nor
    // writes into the other's partial copy, so the backup renamed into
    // place is always a whole one.
    void aBackupLeavesAnotherTerminalsPartialCopyAlone()
    {
        EngineCellar cellar(true, true);
        const QString backup = cellar.dir().file(QStringLiteral("enocell_backup.mdb"));
        const QString othersCopy = partialCopyName(backup);
        QFile partial(othersCopy);
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("another terminal's copy, half written");
        partial.close();
        ServerCellar(QStringLiteral(ENOCELL_SHARE_DIR))
            .backUp(db::Database::serverFileFor(cellar.dir().databasePath()), backup);
        QVERIFY(partial.open(QIODevice::ReadOnly));
        QCOMPARE(partial.readAll(), QByteArray("another terminal's copy, half written"));
        // Opened where no connection file names a server, as a user would.
        TempDataDir elsewhere;
        QVERIFY(QFile::remove(elsewhere.databasePath()) && QFile::copy(backup, elsewhere.databasePath()));
        db::Database copy;
        copy.setFileName(elsewhere.databasePath());
        copy.open();
        QVERIFY(!copy.onServer());
        auto server = cellar.open();
        for (const char* table : {"Schede", "Giornale"}) {
            db::Query a(copy), b(*server);
            a.setSql(QStringLiteral(R"(SELECT count(*) FROM "%1")").arg(QLatin1String(table)));
            b.setSql(a.sql());
            a.open();
            b.open();
            QCOMPARE(a.value(0, 0).toLongLong(), b.value(0, 0).toLongLong());
        }
    }

    // A transaction whose connection was lost is not carried on over a new
    // one: what it wrote before is gone, so the rest is refused until it is
    // rolled back, and the next one runs on a new connection.
    void aLostTransactionIsNeverContinuedOnANewConnection()
    {
        TempDataDir dir;
        twoCards(dir);
        moveToServer(dir);
        auto terminal = openCellarOf(dir);
        const QString stock = QStringLiteral(
            R"(UPDATE "Schede" SET "Quantita" = "Quantita" + 1 WHERE "Codice" = 'B1')");
        {
            db::Transaction movement(*terminal);
            terminal->execute(stock);
            dropOtherConnections(dir);
            QVERIFY_THROWS_EXCEPTION(AppError, terminal->execute(stock));
            QVERIFY_THROWS_EXCEPTION(AppError, terminal->execute(stock));
        }
        QCOMPARE(dir.scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = 'B1')").toDouble(), 6.0);
        terminal->execute(stock);
        QCOMPARE(dir.scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = 'B1')").toDouble(), 7.0);
    }
};
ENOCELL_TEST(ServerWindowsTest)

#include "ServerWindowsTest.moc"
