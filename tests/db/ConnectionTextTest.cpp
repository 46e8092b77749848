#include "TestMain.h"

#include "core/Errors.h"
#include "db/ConnectionText.h"
#include "db/PgEngine.h"

#include <QTest>

// A connection that holds a password names its server, in a refusal or on
// the command line, without it or any piece of it.
class ConnectionTextTest : public QObject {
    Q_OBJECT
private slots:
    // libpq's own words follow the machine's language: only ours are compared.
    void passwordNeverReachesAMessage_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("expected"); // a piece of the message as shown
        QTest::addColumn<bool>("hidden");      // a piece that libpq quoted is left out
        const QString unreadable = QStringLiteral("cannot be read: ");
        QTest::newRow("URI with a bad host") << "postgresql://enocell:TopSecret99@[bad/cellar" << unreadable << true;
        QTest::newRow("blank in an unquoted value")
            << "host=cellar password=Top Secret99 dbname=cellar" << unreadable << true;
        QTest::newRow("quoted value left open") << "host=cellar password='Top Secret99" << unreadable << false;
        QTest::newRow("blanks around the signs") << "  password = TopSecret99   host   "
                                                 << "\"host\"" << false;
        QTest::newRow("bad escape in the user part")
            << "postgresql://enocell:Top%zzSecret99@cellar/db" << unreadable << true;
        QTest::newRow("NUL in a query value") << "postgresql://cellar/db?password=Top%00Secret99" << unreadable << true;
        QTest::newRow("query parameter without a value")
            << "postgresql://enocell:TopSecret99@cellar/db?sslmode" << unreadable << false;
        QTest::newRow("a quoted value that is the password")
            << "host=/nonexistent port=TopSecret99 password=TopSecret99"
            << "/nonexistent:… cannot be reached" << true;
        QTest::newRow("readable, server missing") << "postgresql://enocell:TopSecret99@%2Fnonexistent/cellar"
                                                  << "enocell@/nonexistent/cellar cannot be reached" << false;
    }
    void passwordNeverReachesAMessage()
    {
        QFETCH(QString, connection);
        QFETCH(QString, expected);
        QFETCH(bool, hidden);
        QVERIFY(db::ConnectionText(connection).holdsPassword());
        QString message, logged;
        try {
            db::PgEngine engine(connection);
            QFAIL("connected");
        } catch (const AppError& e) {
            message = e.message();
            logged = QString::fromUtf8(e.what());
        }
        for (const QString& shown : {message, logged}) {
            QVERIFY2(shown.contains(expected), qPrintable(shown));
            QCOMPARE(shown.contains(QStringLiteral("…")), hidden);
            for (const QString& secret : {QStringLiteral("Secret"), QStringLiteral("Top%"), connection.trimmed()})
                QVERIFY2(!shown.contains(secret), qPrintable(shown));
        }
    }

    void serverIsNamedByItsParts_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("password");
        QTest::newRow("keywords") << "host=cellar-pc port=5433 dbname=cellar user=enocell"
                                  << "enocell@cellar-pc:5433/cellar" << false;
        QTest::newRow("URI with a password") << "postgresql://till:pw@cellar-pc/cellar"
                                             << "till@cellar-pc/cellar" << true;
        QTest::newRow("quoted password") << "host=h password='a b'"
                                         << "h" << true;
        QTest::newRow("empty password") << "host=h password=''"
                                        << "h" << false;
        QTest::newRow("SSL key's password") << "host=h sslpassword=k"
                                            << "h" << true;
    }
    void serverIsNamedByItsParts()
    {
        QFETCH(QString, connection);
        QFETCH(QString, name);
        QFETCH(bool, password);
        const db::ConnectionText text(connection);
        QVERIFY(text.readable());
        QCOMPARE(text.serverName(), name);
        QCOMPARE(text.holdsPassword(), password);
    }
};

ENOCELL_TEST(ConnectionTextTest)
#include "ConnectionTextTest.moc"
