/*
 * Tries RegularFile on the things a path can name: a file, a folder, a FIFO, links to them, a loop
 * of links and nothing. A data table drives one test, which makes the entry in a temporary folder
 * and then asks kindOf, open and refusal about it. Their answers have to agree with one another.
 */
#include "TestMain.h"

#include "core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// Only a regular file is opened, and what is not one is named in its refusal
// at once, never waited on.
class RegularFileTest : public QObject {
    Q_OBJECT
private slots:
    void onlyRegularFilesOpen_data()
    {
        // An empty "made" creates nothing, and an empty "message" means that the file is expected
        // to open.
        QTest::addColumn<QString>("made");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("regular file") << "file" << int(RegularFile::Kind::Regular) << "";
        QTest::newRow("link to a file") << "link to file" << int(RegularFile::Kind::Regular) << "";
        QTest::newRow("missing") << "" << int(RegularFile::Kind::Missing) << "Cannot open file";
        QTest::newRow("folder") << "folder" << int(RegularFile::Kind::Directory) << "Cannot open file";
        QTest::newRow("FIFO") << "fifo" << int(RegularFile::Kind::Special) << "not an ordinary file";
        QTest::newRow("link to a FIFO") << "link to fifo" << int(RegularFile::Kind::Special) << "not an ordinary file";
        QTest::newRow("link loop") << "loop" << int(RegularFile::Kind::LinkLoop) << "leads round in a loop";
    }
    void onlyRegularFilesOpen()
    {
        QFETCH(QString, made);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The path examined is the same in every row; "other" is the target of a link or the
        // second half of the loop.
        const QString path = dir.filePath("language.ini"), other = dir.filePath("other");
        const QByteArray native = QFile::encodeName(path);
        if (made == "file" || made == "link to file") {
            QFile f(made == "file" ? path : other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[A]=b\r\n");
        }
        if (made == "folder")
            QVERIFY(QDir().mkdir(path));
        // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the
        // test instead of failing it.
        if (made == "fifo" || made == "link to fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(made == "fifo" ? path : other).constData(), 0600), 0);
        if (made.startsWith("link to"))
            QVERIFY(QFile::link(other, path));
        if (made == "loop") {
            // Two links that point at each other: language.ini leads to other, and other back to
            // language.ini.
            QVERIFY(QFile::link(other, path));
            QVERIFY(QFile::link(path, other));
        }
        QCOMPARE(int(RegularFile::kindOf(path)), kind);
        QFile file;
        // It starts as Regular, so the refused rows pass only if open() reports the kind it found.
        RegularFile::Kind found = RegularFile::Kind::Regular;
        QCOMPARE(RegularFile::open(file, path, &found), message.isEmpty());
        QCOMPARE(int(found), kind);
        if (message.isEmpty()) {
            QCOMPARE(file.readAll(), QByteArray("[A]=b\r\n"));
        } else {
            const QString refusal = RegularFile::refusal(path, found).message();
            QVERIFY2(refusal.contains(message) && refusal.contains(path), qPrintable(refusal));
        }
    }
};

ENOCELL_TEST(RegularFileTest)
#include "RegularFileTest.moc"
