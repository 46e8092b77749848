/*
 * Checks FileNames::resolveCase against small directories built for the purpose. Each row lists
 * the files to create, the name asked for and the spelling expected back. The same question is put
 * twice, with an absolute path and then with a relative one, and both answers must agree. Two rows
 * create names that differ in nothing but case, so they need a file system that tells such names
 * apart.
 */
#include "TestMain.h"

#include "core/FileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Names asked for in the program's spelling find the files of a data
// directory made on Windows, whatever their case.
class FileNamesTest : public QObject {
    Q_OBJECT
private slots:
    void resolvesTheCaseOfEveryPart_data()
    {
        QTest::addColumn<QStringList>("present"); // files (and their folders) in the directory
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("used");
        QTest::newRow("exact name") << QStringList{"giornale.frf"} << "giornale.frf"
                                    << "giornale.frf";
        // The exact spelling wins although GIORNALE.FRF comes before it in code-unit order.
        QTest::newRow("exact name first")
            << QStringList{"GIORNALE.FRF", "giornale.frf", "Giornale.frf"} << "giornale.frf"
            << "giornale.frf";
        QTest::newRow("extension") << QStringList{"giornale.FRF"} << "giornale.frf"
                                   << "giornale.FRF";
        // Capitals have lower code units than small letters, so GIORNALE.frf sorts before
        // Giornale.frf, and that before giornale.FRF.
        QTest::newRow("first in code-unit order")
            << QStringList{"giornale.FRF", "Giornale.frf", "GIORNALE.frf"} << "giornale.frf"
            << "GIORNALE.frf";
        QTest::newRow("folder and file") << QStringList{"Archivi/Rossi.RTF"} << "archivi/Rossi.rtf"
                                         << "Archivi/Rossi.RTF";
        // The folder takes the spelling found on disk, while the file, which does not exist yet,
        // keeps the spelling asked for.
        QTest::newRow("new file in the folder found") << QStringList{"ARCHIVI/Bianchi.rtf"} << "archivi/Rossi.rtf"
                                                      << "ARCHIVI/Rossi.rtf";
        QTest::newRow("nothing like it") << QStringList{"inventario.frf"} << "carta.frf"
                                         << "carta.frf";
        QTest::newRow("missing folder") << QStringList{"inventario.frf"} << "archivi/Rossi.rtf"
                                        << "archivi/Rossi.rtf";
        QTest::newRow("not a prefix") << QStringList{"language.ini.bak"} << "language.ini"
                                      << "language.ini";
    }
    void resolvesTheCaseOfEveryPart()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, asked);
        QFETCH(QString, used);
        QTemporaryDir dir;
        for (const QString& name : std::as_const(present)) {
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(name).path()));
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(FileNames::resolveCase(dir.filePath(asked)), dir.filePath(used));

        // A name relative to the current directory stays relative.
        const QString previous = QDir::currentPath();
        // The current directory belongs to the whole process, so it is put back before the
        // comparison, which leaves the function when it fails.
        QDir::setCurrent(dir.path());
        const QString relative = FileNames::resolveCase(asked);
        QDir::setCurrent(previous);
        QCOMPARE(relative, used);
    }
};

ENOCELL_TEST(FileNamesTest)
#include "FileNamesTest.moc"
