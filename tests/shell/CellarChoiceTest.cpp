/*
 * Starts the program in folders without a cellar and plays a person's clicks and keys in the
 * window it then shows. startWithout empties the folder, lets the test fill it and hands the
 * window to the test's script. Scripts copy label texts into the test's own variables, and these
 * are checked after the start together with the files left behind. init points libpq's password
 * file into m_home, so the tests leave the user's own alone. Most server tests use the shared
 * cluster; the TLS test starts one of its own with certificates made by openssl.
 */
#include "PgCluster.h"
#include "ShellFiles.h"
#include "TestMain.h"

#include "db/CellarCopy.h"
#include "db/PgEngine.h"
#include "shell/CellarChoiceForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Script = std::function<void(TfrmCantina&)>;

// The program started in a folder without a cellar, the cellar window run
// by `script`; `prepare` fills the folder first.
std::unique_ptr<RunningProgram> startWithout(const Script& script,
                                             const std::function<void(TempDataDir&)>& prepare = {})
{
    // One script is queued and its dialog is cast to TfrmCantina without a check, so the first
    // dialog of the start has to be the cellar window.
    return std::make_unique<RunningProgram>(
        [&](TempDataDir& d) {
            // Emptied before `prepare` runs, or the files it puts there would be wiped with the
            // rest.
            emptyFolder(d);
            if (prepare)
                prepare(d);
        },
        QList<bool>{}, false,
        QList<ScriptedModal::Script>{[script](QDialog& shown) { script(static_cast<TfrmCantina&>(shown)); }});
}

// On its round button, as a person clicks it.
void choose(QRadioButton* option) { QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2)); }

// Replaces the whole text of the box with real key events, as a person would. Selecting all and
// deleting come first because a box may already be filled: the TLS test types a second certificate
// path over the first.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// The tests' own server, and a cellar on it, typed into the window.
void typeServer(TfrmCantina& w, const QString& database, const QString& password)
{
    // Comes first because the server's boxes are disabled while the new cellar is the option
    // chosen.
    choose(w.rbServer);
    // libpq takes a host that begins with a slash as the directory of a Unix socket, so this
    // connection does not go over TCP.
    type(w.EditHost, PgCluster::shared().socketDir());
    type(w.EditDatabase, database);
    type(w.EditUtente, PgCluster::shared().user());
    type(w.EditPassword, password);
}

// False if openssl can't be started, takes over a minute, crashes or ends with an error. The file
// names in the arguments are relative, so `folder` is where they are read and written.
bool openssl(const QStringList& arguments, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A root certificate ("name.crt") of its own, and with `signs` a server's
// certificate and key signed by it for 127.0.0.1.
bool makeCertificates(const QString& folder, const QString& name, bool signs)
{
    const auto subject = [](const QString& cn) { return QStringLiteral("/CN=") + cn; };
    // With -x509 the request becomes a self-signed certificate, and -nodes leaves the key without
    // a passphrase, which nobody would be there to type. Without `signs` the work ends after this:
    // a proper root that has signed no server.
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".crt",
                  "-days", "2", "-subj", subject(name)},
                 folder))
        return false;
    if (!signs)
        return true;
    // Verifying in full, libpq compares the host it was given with the names in the certificate.
    // The tests connect to an address, so it goes in as an IP entry. The signing step reads it
    // from this file.
    QFile extension(folder + QStringLiteral("/ext.cnf"));
    if (!extension.open(QIODevice::WriteOnly) || extension.write("subjectAltName=IP:127.0.0.1\n") < 0)
        return false;
    // Closed so that the text is on disk before openssl, a separate process, reads it.
    extension.close();
    // First the server's key and a request, then the root's signature on that request. The
    // server's files have fixed names, so a second signing call in the same folder would overwrite
    // them.
    return openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                    subject(QStringLiteral("127.0.0.1"))},
                   folder)
           && openssl({"x509", "-req", "-in", "server.csr", "-CA", name + ".crt", "-CAkey", name + ".key",
                       "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "ext.cnf"},
                      folder);
}

// Binds a loopback socket to port 0, for which the system picks a free port, reads the number back
// and closes the socket so that the test's server can take it. Returns 0 if that fails.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                       && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(s);
    // The port is kept in network byte order: 5433 is 0x1539, and read unconverted on a
    // little-endian machine it would be 0x3915, or 14613.
    return bound ? ntohs(address.sin_port) : 0;
}

}

// Started where there is no cellar, the program offers a new one there or a
// connection to a cellar server, asking for no connection text.
class CellarChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // libpq reads this file in place of the one in the user's home.
        qputenv("PGPASSFILE", QFile::encodeName(m_home.filePath("pgpass")));
        // The folder is shared by the tests of this class, so a password stored by one would spoil
        // the next one's check that none was written.
        QFile::remove(m_home.filePath("pgpass"));
    }
    void cleanup() { qunsetenv("PGPASSFILE"); }

    // Start makes an empty cellar as enocell-setup does; Cancel ends the
    // start with nothing made.
    void aNewCellarOrNothing_data()
    {
        QTest::addColumn<bool>("make");
        QTest::newRow("Start makes an empty cellar") << true;
        QTest::newRow("Cancel ends the start") << false;
    }
    void aNewCellarOrNothing()
    {
        QFETCH(bool, make);
        QString offered;
        auto f = startWithout([&](TfrmCantina& w) {
            // Copied here because the label belongs to the window, which is closed when the checks
            // below run.
            offered = w.lblNessunaCantina->text();
            QVERIFY(w.rbNuova->isChecked());
            QVERIFY(!w.serverBox->isEnabled());
            QTest::mouseClick(make ? w.btnConferma : w.btnAnnulla, Qt::LeftButton);
        });
        QVERIFY2(offered.startsWith(QStringLiteral("There is no cellar in the folder ") + f->dir.path()),
                 qPrintable(offered));
        // Holds for both rows: cancelling is a choice, not an error to report.
        QCOMPARE(f->startMessages, QStringList());
        QCOMPARE(started(*f), make);
        QCOMPARE(QFile::exists(f->dir.databasePath()), make);
        QCOMPARE(QFileInfo(f->dir.file("archivi")).isDir(), make);
        if (make) {
            // An empty cellar has no cards, yet its table Stampe comes already filled.
            QVERIFY(f->dir.scalar("SELECT count(*) FROM Stampe").toInt() > 0);
            QCOMPARE(f->dir.scalar("SELECT count(*) FROM Schede").toInt(), 0);
        }
    }

    // A folder left with only a language file older than the window: it
    // speaks that file's language all the same.
    void theWindowSpeaksTheFoldersLanguage()
    {
        QString offered, option;
        auto f = startWithout(
            [&](TfrmCantina& w) {
                offered = w.lblNessunaCantina->text();
                option = w.rbServer->text();
                QTest::mouseClick(w.btnAnnulla, Qt::LeftButton);
            },
            [](TempDataDir& d) {
                // language.ini holds just two entries, neither of them a text of this window, so
                // the Italian wording checked below can't come from that file itself.
                QVERIFY(QFile::copy(QStringLiteral(ENOCELL_SHARE_DIR "/lang/italiano.lng"), d.file("italiano.lng")));
                writeFile(d.file("language.ini"), "[TITOLO]=Enocell\r\n[MENU_SCHEDE]=&Schede vini\r\n");
            });
        QVERIFY2(offered.startsWith(QStringLiteral("Nella cartella ")), qPrintable(offered));
        // The ampersand is part of the text: Qt underlines the letter after it as the keyboard
        // shortcut.
        QCOMPARE(option, QStringLiteral("C&ollegarsi a una cantina tenuta da un server"));
    }

    // The server, database, user and password typed in: the test says it
    // works, Start keeps the password in the user's password file alone and
    // the program opens the server's cellar.
    void aServerIsConnectedWithoutAConnectionText()
    {
        TempDataDir model(true);
        // The process ID in the name, as in chosen4242, keeps it apart from a database made by
        // another run on the same server.
        const QString database = QStringLiteral("chosen%1").arg(QCoreApplication::applicationPid());
        copyFileToNewServerDatabase(model.databasePath(), database);
        // Declared before `f`, so it runs after `f` is destroyed. PostgreSQL refuses to drop a
        // database that still has connections, and the running program holds one.
        const auto dropDatabase = qScopeGuard([&] { PgCluster::shared().dropDatabase(database); });
        QString tested;
        auto f = startWithout([&](TfrmCantina& w) {
            // The colon is there on purpose: it separates the fields of a password file, so it has
            // to be escaped when stored.
            typeServer(w, database, QStringLiteral("s3cret:pw"));
            QTest::mouseClick(w.btnProva, Qt::LeftButton);
            tested = w.lblEsito->text();
            QTest::mouseClick(w.btnConferma, Qt::LeftButton);
        });
        QCOMPARE(tested, QStringLiteral("The connection works: the server holds an Enocell cellar."));
        QVERIFY(started(*f));
        QVERIFY(f->main().context().cards().database().onServer());
        QVERIFY(f->main().context().cards().recordCount() > 0);
        const QByteArray server = readFileBytes(f->dir.file("enocell.server"));
        QVERIFY2(server.contains("dbname=" + database.toUtf8()) && !server.contains("s3cret"), server.constData());
        // The fields are host, port, database, user and password. The host reads localhost
        // although a socket directory was typed, and s3cret:pw is stored with a backslash before
        // its colon.
        QCOMPARE(readFileBytes(m_home.filePath("pgpass")),
                 "localhost:5432:" + database.toUtf8() + ":enocell:s3cret\\:pw\n");
        // Only its owner may read it, or libpq ignores it.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeOther;
        // The mask leaves out the owner's own bits: mode 0600 passes, while 0640 would leave
        // ReadGroup over and fail.
        QCOMPARE(QFileInfo(m_home.filePath("pgpass")).permissions() & others, QFileDevice::Permissions());
        QVERIFY(!QFile::exists(f->dir.databasePath()));
    }

    // A server without the cellar is told in the window, which stays open
    // with what was typed; nothing is written until the connection works.
    void aFailedConnectionIsToldAndWritesNothing()
    {
        QStringList told;
        auto f = startWithout([&](TfrmCantina& w) {
            choose(w.rbServer);
            // Start with the server chosen and its boxes not yet filled in: the first of the three
            // messages.
            QTest::mouseClick(w.btnConferma, Qt::LeftButton);
            told << w.lblEsito->text();
            typeServer(w, QStringLiteral("no_such_cellar"), QStringLiteral("pw"));
            // A real attempt this time. PostgreSQL turns down a database that doesn't exist while
            // the session is being opened, so the window tells it as a refused login.
            QTest::mouseClick(w.btnConferma, Qt::LeftButton);
            told << w.lblEsito->text();
            QVERIFY(w.isVisible());
            QCOMPARE(w.EditDatabase->text(), QStringLiteral("no_such_cellar"));
            // Verifying the certificate wants the root certificate's file.
            type(w.EditDatabase, QStringLiteral("postgres"));
            w.selTLS->setFocus();
            // One entry down from the first selection is the one that verifies the certificate;
            // the TLS test finds it written as sslmode=verify-full. A new entry between the two
            // would change what both tests choose.
            QTest::keyClick(w.selTLS, Qt::Key_Down);
            QVERIFY(w.EditCertificato->isEnabled());
            // The database typed now exists, so what is still missing is the root certificate's
            // file, and the message is the same as for empty boxes.
            QTest::mouseClick(w.btnProva, Qt::LeftButton);
            told << w.lblEsito->text();
            QTest::mouseClick(w.btnAnnulla, Qt::LeftButton);
        });
        // A failed QVERIFY inside the script leaves just the script, with fewer messages
        // collected. Checking the count first keeps the at() calls below within range.
        QCOMPARE(told.size(), 3);
        QVERIFY2(told.at(0).startsWith(QLatin1String("Fill in the server")), qPrintable(told.at(0)));
        QVERIFY2(told.at(1).contains(QLatin1String("refused the login")), qPrintable(told.at(1)));
        QVERIFY2(told.at(2).startsWith(QLatin1String("Fill in the server")), qPrintable(told.at(2)));
        QVERIFY(!started(*f));
        QVERIFY(!QFile::exists(f->dir.file("enocell.server")));
        QVERIFY(!QFile::exists(m_home.filePath("pgpass")));
    }

    // Over TLS to 127.0.0.1 with a scram-sha-256 password: the server's
    // certificate is checked against the root certificate chosen, and one
    // its root did not sign is refused, with nothing written.
    void aServerIsVerifiedAgainstItsRootCertificate()
    {
        QTemporaryDir certificates;
        // Two unrelated roots: "root" signs the server's certificate, "stranger" signs nothing. If
        // openssl is missing or fails, the test is skipped and not failed.
        if (!makeCertificates(certificates.path(), QStringLiteral("root"), true)
            || !makeCertificates(certificates.path(), QStringLiteral("stranger"), false))
            QSKIP("openssl is needed to make the test server's certificates");
        PgCluster cluster(PgCluster::Writes::Unsynced,
                          {freePort(), certificates.filePath("server.crt"), certificates.filePath("server.key")});
        db::PgEngine superuser(cluster.connectionFor(QStringLiteral("postgres")));
        superuser.run("CREATE ROLE till LOGIN PASSWORD 'till-pw'");
        QString cellar = cluster.createDatabase();
        const QString database = cellar.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
        // The copy below creates its tables as till, so that role must own the database.
        superuser.run(QStringLiteral("ALTER DATABASE %1 OWNER TO till").arg(database).toUtf8().constData());
        {
            // The block ends the owner's connection and removes the model folder before the
            // program starts.
            TempDataDir model(true);
            db::PgEngine owner(cellar.replace(QStringLiteral("user=enocell"), QStringLiteral("user=till")));
            db::copyToServer(model.databasePath(), owner, shippedFile(QStringLiteral("db/server-schema.sql")));
        }
        // Read back from the cluster, since a second call of freePort() could give another number.
        const QString port = cluster.connectionFor(database).section(QStringLiteral("port="), 1).section(' ', 0, 0);
        QStringList told;
        auto f = startWithout([&](TfrmCantina& w) {
            choose(w.rbServer);
            // The address named in the server's certificate. It also makes the connection go over
            // TCP, as PostgreSQL does not use TLS on a Unix socket.
            type(w.EditHost, QStringLiteral("127.0.0.1"));
            type(w.EditPorta, port);
            type(w.EditDatabase, database);
            type(w.EditUtente, QStringLiteral("till"));
            type(w.EditPassword, QStringLiteral("till-pw"));
            w.selTLS->setFocus();
            QTest::keyClick(w.selTLS, Qt::Key_Down);
            // A well-formed root certificate, but not the one that signed the server's, so the
            // refusal comes from the check itself and not from a bad file.
            type(w.EditCertificato, certificates.filePath("stranger.crt"));
            // Start, not the test button: the steps after it need the window to stay open after
            // the refusal.
            QTest::mouseClick(w.btnConferma, Qt::LeftButton);
            told << w.lblEsito->text();
            type(w.EditCertificato, certificates.filePath("root.crt"));
            QTest::mouseClick(w.btnProva, Qt::LeftButton);
            told << w.lblEsito->text();
            QTest::mouseClick(w.btnConferma, Qt::LeftButton);
        });
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.at(0).contains(QLatin1String("certificate verify failed")), qPrintable(told.at(0)));
        QCOMPARE(told.at(1), QStringLiteral("The connection works: the server holds an Enocell cellar."));
        QVERIFY(started(*f));
        QVERIFY(f->main().context().cards().recordCount() > 0);
        const QByteArray server = readFileBytes(f->dir.file("enocell.server"));
        // The mode and the root certificate are both in the connection file, so the choice made in
        // the window is kept with the connection, while the password stays out of it.
        QVERIFY2(server.contains("host=127.0.0.1 port=" + port.toUtf8()) && server.contains("sslmode=verify-full")
                     && server.contains("sslrootcert=") && !server.contains("till-pw"),
                 server.constData());
    }

private:
    // Made with the test object and removed with it, so it lasts through all the tests; init
    // clears the password file in between.
    QTemporaryDir m_home;
};
ENOCELL_TEST(CellarChoiceTest)

#include "CellarChoiceTest.moc"
