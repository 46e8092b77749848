/*
 * Drives the program's windows and the setup executable against PostgreSQL cellars through roles
 * with limited rights. asTill builds the common start: cards in a local cellar, the move to the
 * server, a fresh login role, the grant, and last the connection file rewritten for that role. The
 * grant has to run while that file still names the owner. Tests then work through the till's
 * connection and use the owner's, which asTill returns, for what the till may not do. The second
 * test class runs the setup as a role that owns its database, including a retry on a database
 * already filled.
 */
#include "../cards/CardWindow.h"
#include "../movements/MovementSession.h"
#include "../printing/PrintTesting.h"
#include "EngineCellar.h"
#include "PgCluster.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "data/ServerCellar.h"
#include "db/CellarCopy.h"
#include "db/Identifier.h"
#include "db/PgEngine.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "movements/JournalForm.h"
#include "shell/Program.h"
#include "widgets/DateEdit.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <unistd.h>

namespace {

struct Run {
    int code = -1;
    QString output; // standard output and error
};

Run setup(const QStringList& arguments)
{
    QProcess p;
    // Both streams arrive as one, so readAll() below also returns what the setup wrote as errors,
    // and a test can search it for WARNING.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ENOCELL_SETUP), arguments);
    p.waitForFinished(60000);
    // A crash gives -1, which can't be mistaken for the setup's own 0 or 1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// The data directory's cellar moved to the tests' server by the role that
// owns it, then named in the connection file as a till's role of its own,
// let in as the setup's --grant-terminal does. Returns the owner's connection.
QString asTill(TempDataDir& dir)
{
    // Later tests count on these two cards: Barolo is row 0 with 6 bottles, and the card count on
    // the server is 2.
    addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Quantita", 6}, {"Prezzo_Acq", 10}});
    addCard(dir, {{"Codice", "S1"}, {"Descrizione", "Soave"}, {"Quantita", 12}, {"Prezzo_Acq", 4}});
    const QString owner = moveToServer(dir);
    // PostgreSQL roles belong to the whole server, not to one database, so a name used twice would
    // make CREATE ROLE fail. The process ID and the counter keep them apart: the second till of
    // process 4242 is till_4242_2.
    static int tills = 0;
    const QString role = QStringLiteral("till_%1_%2").arg(getpid()).arg(++tills);
    // LOGIN alone gives the role no rights on the cellar's tables; those come from the grant
    // below. The owner's connection must be allowed to create roles.
    db::PgEngine(owner).run(QStringLiteral("CREATE ROLE %1 LOGIN").arg(db::quoted(role)).toUtf8().constData());
    const Run granted = setup({QStringLiteral("--grant-terminal"), role, dir.path()});
    // Thrown because QVERIFY returns without a value and can't be used in a function that returns
    // a QString. The setup's output goes along as the message.
    if (granted.code != 0)
        throw std::runtime_error(granted.output.toStdString());
    QString till = owner;
    // Host, port and database stay as they are. This needs the owner's connection to say
    // user=enocell: otherwise nothing is replaced and the file would name the owner.
    till.replace(QStringLiteral("user=enocell"), QStringLiteral("user=") + role);
    QFile file(db::Database::serverFileFor(dir.databasePath()));
    // WriteOnly empties the file first, so the owner's line is replaced and not added to. The file
    // is flushed and closed when the function returns.
    if (!file.open(QIODevice::WriteOnly) || file.write(till.toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write the connection file");
    return owner;
}

// Gives the message of the AppError that `step` throws, or an empty string if it goes through.
// Callers look for a piece of text in it, so a step that wrongly succeeds fails them too. Other
// exceptions pass on to the caller.
QString errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

}

// A till logs in with a role of its own that may do every window's work on
// the cellar and nothing to the tables themselves.
class TillRoleTest : public QObject {
    Q_OBJECT
private slots:
    void aTillWorksOnTheCards()
    {
        CardWindow w([](TempDataDir& dir) { asTill(dir); });
        QVERIFY2(w.run.startMessages.isEmpty(), qPrintable(w.run.startMessages.join('\n')));
        // Makes sure the window really runs as the till: as the owner all the steps below would
        // pass and prove nothing about its rights.
        QVERIFY(w.run.dir.connection().contains(QLatin1String("user=till_")));
        w.run.box.answers = {true};
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            w.type("EditCODICE", "N1");
            w.type("EditDESCRIZION", "Nebbiolo");
            w.click("btnConferma");
            w.click("btnModify");
            w.type("DBEdit9", "Q11");
            w.click("btnConferma");
            // Checked before the delete: with another card showing, the count at the end would
            // still be 2, but B1 or S1 would be the one gone.
            QCOMPARE(w.text("EditCODICE"), QStringLiteral("N1"));
            w.click("btnDelete");
        });
        QCOMPARE(w.errors(), QStringList());
        // Back to the two cards of asTill, since N1 was added, changed and deleted again.
        QCOMPARE(w.stored(QStringLiteral(R"(SELECT count(*) FROM "Schede")")).toInt(), 2);
    }

    void aTillMovesStockReversesPurgesAndPrints()
    {
        MovementSession s([](TempDataDir& dir) { asTill(dir); });
        QVERIFY2(s.startMessages.isEmpty(), qPrintable(s.startMessages.join('\n')));
        s.openWindow([&](TfrmInOut& w) {
            drive::clickRow(w, 0); // Barolo
            drive::type(w.findChild<QWidget*>(QStringLiteral("Quant")), "3");
            drive::click(w.findChild<QWidget*>(QStringLiteral("BitBtn1")));
        });
        QCOMPARE(s.journalRows(), 1);
        // The load reversed in the journal window.
        s.box.answers = {true};
        // Queued before the menu call that opens the window, as that call is busy with the dialog
        // until it closes. The script has to close it at the end.
        s.modal.scripts << [&](QDialog& shown) {
            auto& journal = static_cast<TfrmGiornale&>(shown);
            journal.journalGrid->selectRow(0);
            drive::click(journal.btnStorna);
            journal.close();
        };
        s.main().Giornale1Click();
        // A reversal adds a row and leaves the load's own in place, so the journal goes from 1 to
        // 2.
        QCOMPARE(s.journalRows(), 2);
        // 6 bottles, plus the 3 loaded, minus the 3 reversed.
        QCOMPARE(s.card(1, "Quantita").toDouble(), 6.0);
        // The settings, then the journal purged.
        s.box.answers = {true};
        s.modal.scripts << [&](QDialog& shown) {
            auto& form = static_cast<TManutenzioneForm&>(shown);
            drive::type(form.ownerEdit, "Enoteca Rossi");
            form.purgeDateEdit->setFocus();
            // Typed as bare digits, day, month and year, with a date late enough that both journal
            // rows fall under the purge.
            QTest::keyClicks(form.purgeDateEdit, QStringLiteral("31122030"));
            QTest::keyClick(form.purgeDateEdit, Qt::Key_Tab);
            QTest::keyClick(form.btnPulizia, Qt::Key_Space);
            form.close();
        };
        s.main().Manutenzione1Click();
        QCOMPARE(s.journalRows(), 0);
        QCOMPARE(s.dir.scalar(R"(SELECT "Utente" FROM "Configurazione")").toString(), QStringLiteral("Enoteca Rossi"));
        // A printout and the statistics read the cellar.
        printing_test::Preview p;
        s.modal.scripts = {printing_test::confirm(), printing_test::capture(p, s.main())};
        printing_test::printEntry(s.main(), 1)->trigger();
        QVERIFY(p.lines.join('\n').contains(QLatin1String("Barolo")));
        s.modal.scripts << [](QDialog& shown) { shown.close(); };
        s.main().Statistiche1Click();
        QCOMPARE(s.errors(), QStringList());
    }

    // What a till may not do is refused by the server itself.
    void aTillCannotDropAlterOrEmptyATable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("drop") << R"(DROP TABLE "Giornale")";
        QTest::newRow("alter") << R"(ALTER TABLE "Schede" ADD COLUMN "Extra" integer)";
        // PostgreSQL keeps TRUNCATE as a right apart from DELETE: a till may purge journal rows,
        // as the test above does, and still be refused here.
        QTest::newRow("truncate") << R"(TRUNCATE "Giornale")";
        QTest::newRow("no triggers") << R"(ALTER TABLE "Schede" DISABLE TRIGGER ALL)";
        // This depends on the CREATE right on the schema, not on rights to a table.
        QTest::newRow("new table") << R"(CREATE TABLE "Altro" ("ID" integer))";
        // setval needs the UPDATE right on the sequence, while nextval is content with USAGE, so a
        // till can add cards without being able to wind the counter back. Set to 1, it would give
        // out ID 2 next.
        QTest::newRow("counter moved") << R"(SELECT setval(pg_get_serial_sequence('"Schede"', 'ID'), 1))";
    }
    void aTillCannotDropAlterOrEmptyATable()
    {
        QFETCH(QString, sql);
        TempDataDir dir;
        const QString owner = asTill(dir);
        // Runs as the till, whose role asTill left in the connection file.
        const QString error = errorOf([&] { dir.exec(sql); });
        QVERIFY2(error.contains(QLatin1String("does not let this terminal's user do that")), qPrintable(error));
        db::PgEngine asOwner(owner);
        // Asked as the owner, because information_schema lists just the columns on which the
        // asking role has some right.
        db::PgStatement tables(asOwner, QStringLiteral("SELECT count(*) FROM information_schema.columns "
                                                       "WHERE table_schema = current_schema()"));
        QVERIFY(tables.step());
        const qint64 columns = tables.integer(0);
        QVERIFY(columns > 40);
        db::PgStatement rows(asOwner, QStringLiteral(R"(SELECT count(*) FROM "Schede")"));
        QVERIFY(rows.step());
        QCOMPARE(rows.integer(0), 2);
    }

    // A cellar of an earlier version is brought up to date by its owner: a
    // till is told so and starts once --grant-terminal has done it.
    void anEarlierCellarIsUpgradedByItsOwnerNotByATill()
    {
        TempDataDir dir;
        const QString owner = asTill(dir);
        // Kept because the connection file is rewritten for the owner below and then has to name
        // the till again.
        const QString till = dir.connection();
        // Takes away a column and a table so that the cellar looks like an earlier one. It runs as
        // the owner, since a till can't alter or drop.
        db::PgEngine(owner).run(R"(ALTER TABLE "Giornale" DROP COLUMN "Rettifica"; DROP TABLE enocell_backup)");
        const auto name = [&dir](const QString& connection) {
            QFile file(db::Database::serverFileFor(dir.databasePath()));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(connection.toUtf8() + '\n') > 0);
        };
        {
            // The program starts in a folder of its own, which gets the connection file and loses
            // its local cellar. QFile::copy does not overwrite and QFile::remove fails on a
            // missing file, so the check also notices a folder that did not begin as expected.
            RunningProgram refused([&](TempDataDir& d) {
                QVERIFY(QFile::copy(dir.file("enocell.server"), d.file("enocell.server"))
                        && QFile::remove(d.databasePath()));
            });
            QVERIFY2(refused.startMessages.join('\n').contains(
                         QLatin1String("only the role that set it up may bring it up to date")),
                     qPrintable(refused.startMessages.join('\n')));
        }
        // The setup logs in as the role the file names, and the upgrade needs the owner.
        name(owner);
        // Takes the text after "user=" up to the next space: "user=till_7_3 dbname=c" gives
        // "till_7_3".
        const QString role = till.section(QStringLiteral("user="), 1).section(QLatin1Char(' '), 0, 0);
        const Run granted = setup({QStringLiteral("--grant-terminal"), role, dir.path()});
        QVERIFY2(granted.code == 0, qPrintable(granted.output));
        name(till);
        // Read as the till from the table dropped above: it shows both that the grant made the
        // table again and that it gave the till the right to read it.
        QVERIFY(dir.scalar(QStringLiteral("SELECT count(*) FROM enocell_backup")).toInt() == 0);
        RunningProgram started([&](TempDataDir& d) {
            QVERIFY(QFile::copy(dir.file("enocell.server"), d.file("enocell.server"))
                    && QFile::remove(d.databasePath()));
        });
        QVERIFY2(started.startMessages.isEmpty(), qPrintable(started.startMessages.join('\n')));
    }

    // Letting in a role the server does not know says so, and a data
    // directory without a server is refused.
    void grantingNeedsAKnownRoleAndAServerCellar()
    {
        TempDataDir dir;
        // Hides the function setup() inside this test. Called directly, the class reports failure
        // as an AppError that errorOf can catch, not as the output of a process.
        const ServerCellar setup(QStringLiteral(ENOCELL_SHARE_DIR));
        QString error = errorOf([&] { setup.grantTerminal(QStringLiteral("till"), dir.path()); });
        QVERIFY2(error.contains(QLatin1String("names no cellar server")), qPrintable(error));
        moveToServer(dir);
        // The double quote would end a quoted identifier early if it were not escaped; the message
        // must show the name as given.
        error = errorOf([&] { setup.grantTerminal(QStringLiteral("nobody\" here"), dir.path()); });
        QVERIFY2(error.contains(QLatin1String("has no role nobody\" here")), qPrintable(error));
    }
};
ENOCELL_TEST(TillRoleTest)

// The setup on the command line, run by a role that owns its database and
// nothing else, as an administrator sets a cellar up.
class SetupCommandTest : public QObject {
    Q_OBJECT
private slots:
    // The cellar made and moved over without a warning that reads like a
    // failure; a move that got the rows onto the server and failed after is
    // finished by the next attempt.
    void madeByItsOwnerWithoutWarningsAndFinishedAfterAFailure()
    {
        const QString admin = PgCluster::shared().createDatabase();
        const QString role = QStringLiteral("owner_%1").arg(getpid());
        db::PgEngine superuser(admin);
        superuser.run(QStringLiteral("CREATE ROLE %1 LOGIN").arg(db::quoted(role)).toUtf8().constData());
        // Each call makes a new database, hands it to the role and returns a connection as that
        // role, so the two setups below don't share one.
        const auto ownedDatabase = [&] {
            QString connection = PgCluster::shared().createDatabase();
            const QString name = connection.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
            superuser.run(
                QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(db::quoted(name), db::quoted(role)).toUtf8());
            return connection.replace(QStringLiteral("user=enocell"), QStringLiteral("user=") + role);
        };
        QTemporaryDir made;
        Run run = setup(
            {QStringLiteral("--server"), ownedDatabase(), made.filePath("cellar"), QStringLiteral("--demo")});
        QCOMPARE(run.code, 0);
        QVERIFY2(!run.output.contains(QLatin1String("WARNING")), qPrintable(run.output));

        TempDataDir from(true);
        const QString target = ownedDatabase();
        {
            // Puts the rows on the server and stops there, without a connection file in a new data
            // directory, as a move would that failed after the copy. The inner block closes this
            // connection before the setup starts.
            db::PgEngine server(target);
            db::copyToServer(from.databasePath(), server, shippedFile(QStringLiteral("db/server-schema.sql")));
        }
        run = setup({QStringLiteral("--to-server"), target, from.path(), made.filePath("moved")});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains(QLatin1String("WARNING")), qPrintable(run.output));
        QVERIFY(QFileInfo::exists(made.filePath("moved/enocell.server")));
        // Another cellar's rows are never taken for the copy.
        TempDataDir other;
        run = setup({QStringLiteral("--to-server"), target, other.path(), made.filePath("other")});
        // The setup's own refusal, not a crash, which would read -1.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.output.contains(QLatin1String("already holds tables")), qPrintable(run.output));
    }
};
ENOCELL_TEST(SetupCommandTest)

#include "TillRoleTest.moc"
