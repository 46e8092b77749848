#include "EngineCellar.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// enocell-setup --import-csv FILE DIR: the guessed mapping, the refused rows
// listed, the rest stored; a file that cannot be read stores nothing.
class CommandLineImportTest : public QObject {
    Q_OBJECT

    static int run(const QStringList& args, QString* out = nullptr)
    {
        // Waits up to 60 seconds. Standard output and standard error are joined, so a test finds a
        // message whichever of the two it went to.
        QProcess setup;
        setup.start(QStringLiteral(ENOCELL_SETUP), args);
        setup.waitForFinished(60000);
        if (out)
            *out = QString::fromUtf8(setup.readAllStandardOutput() + setup.readAllStandardError());
        return setup.exitCode();
    }

private slots:
    void importsIntoANewOrAnExistingCellar()
    {
        QTemporaryDir tmp;
        const QString csv = tmp.filePath("cards.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Code;Wine;Vintage;Quantity;Price\nB1;Barolo;2016;6;38,5\nS1;Soave;abcd;1;2\n");
        file.close();
        const QString dir = tmp.filePath("cellar");
        QString out;
        QCOMPARE(run({"--import-csv", csv, dir}, &out), 0);
        QVERIFY2(out.contains("line 3: Vintage 'abcd' is not a year"), qPrintable(out));
        QVERIFY2(out.contains("New cards: 1, updated: 0, skipped: 0, rows refused: 1"), qPrintable(out));
        // Again with the existing cards left alone.
        QCOMPARE(run({"--import-csv", csv, dir, "--skip-existing"}, &out), 0);
        QVERIFY2(out.contains("New cards: 0, updated: 0, skipped: 1"), qPrintable(out));

        // The order of the dates as asked, said in the closing lines.
        QFile dated(tmp.filePath("dated.csv"));
        QVERIFY(dated.open(QIODevice::WriteOnly));
        dated.write("Code;Wine;Due date\nD1;Dolcetto;03/04/2030\n");
        dated.close();
        QCOMPARE(run({"--import-csv", dated.fileName(), dir, "--dates", "mdy"}, &out), 0);
        QVERIFY2(out.contains("Dates read as month/day/year (as chosen)"), qPrintable(out));
        QCOMPARE(run({"--import-sheet", dated.fileName(), dir, "--dates", "later"}), 2);
        QCOMPARE(run({dir, "--match-names"}), 2);

        QCOMPARE(run({"--import-csv", dir + "/enocell.mdb", dir}, &out), 1);
        QVERIFY2(out.contains("not a text file"), qPrintable(out));
        QCOMPARE(run({"--import-csv", csv, dir, "--demo"}), 2);
    }

    // A FIFO as language.ini is passed over at once, never read; a header
    // line too long to read is named as what is wrong.
    void fifoLanguageFileAndOverlongHeader()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("cellar");
        QVERIFY(QDir().mkpath(dir));
        QCOMPARE(::mkfifo(QFile::encodeName(dir + "/language.ini").constData(), 0600), 0);
        const QString csv = tmp.filePath("cards.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Code;Wine" + QByteArray((1 << 20) + 10, 'x') + "\nB1;Barolo\n");
        file.close();
        QString out;
        QCOMPARE(run({"--import-csv", csv, dir}, &out), 1);
        QVERIFY2(
            out.contains("The first line of the file, which names its columns, cannot be read (line 1: the line is "
                         "longer than"),
            qPrintable(out));
    }

    // The same file imported twice at once: one import adds the cards, the
    // other finds them in its own transaction and counts again, so every
    // code is there once and every bottle loaded once.
    void twoImportsAtOnce_data() { addEngineRows(); }
    void twoImportsAtOnce()
    {
        QFETCH(bool, onServer);
        const EngineCellar cellar(onServer);
        const QString csv = cellar.dir().file("cards.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Code;Wine;Quantity\n");
        for (int i = 0; i < 3000; ++i)
            file.write(QString("C%1;Wine %1;%2\n").arg(i).arg(1 + i % 5).toUtf8());
        file.close();
        QProcess first, second;
        for (QProcess* p : {&first, &second})
            p->start(QStringLiteral(ENOCELL_SETUP), {"--import-csv", csv, cellar.dir().path()});
        QString out;
        for (QProcess* p : {&first, &second}) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            out += QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        }
        QCOMPARE(out.count("New cards: 3000, updated: 0"), 1);
        QVERIFY2(out.contains("New cards: 0, updated: 3000"), qPrintable(out));
        QCOMPARE(cellar.dir().scalar(R"(SELECT count(*) || ' ' || count(DISTINCT "Codice") FROM "Schede")").toString(),
                 QString("3000 3000"));
        QCOMPARE(cellar.dir().scalar(R"(SELECT sum("Quantita") FROM "Giornale")").toDouble(), 9000.0);
    }

    // A data directory whose cellar is on a server is imported into there.
    void importsIntoACellarOnAServer()
    {
        const EngineCellar cellar(true);
        const QString csv = cellar.dir().file("cards.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Code;Wine;Vintage;Quantity;Price;Wine list\nB1;Barolo;2016;6;38,5;yes\n");
        file.close();
        QString out;
        QCOMPARE(run({"--import-csv", csv, cellar.dir().path()}, &out), 0);
        QVERIFY2(out.contains("New cards: 1, updated: 0"), qPrintable(out));
        // No local database file may appear beside the settings that lead to the server.
        QVERIFY(!QFile::exists(cellar.dir().databasePath()));
        QCOMPARE(cellar.dir().scalar(R"(SELECT "Quantita" FROM "Schede" WHERE "Codice" = 'B1')").toDouble(), 6.0);
        // The six bottles must also have come in as one journal entry.
        QCOMPARE(cellar.dir().scalar(R"(SELECT count(*) FROM "Giornale" WHERE "Codice" = 'B1')").toInt(), 1);
    }
};

ENOCELL_TEST(CommandLineImportTest)
#include "CommandLineImportTest.moc"
