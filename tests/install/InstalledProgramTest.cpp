#include "Fixtures.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {-1, QStringLiteral("%1 did not finish: %2").arg(program, p.errorString())};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

}

// The installed programs take their shipped data from their own prefix, even
// once it has moved, and never from the source tree they were built from.
class InstalledProgramTest : public QObject {
    Q_OBJECT
private slots:
    void setupReadsOnlyWhatWasInstalled()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const Run install = run(QStringLiteral(ENOCELL_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(ENOCELL_BUILD_DIR),
                                 QStringLiteral("--prefix"), tmp.filePath("prefix")});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
        // Moved after the install, as a copied or relocated prefix is.
        QVERIFY(QDir().rename(tmp.filePath("prefix"), tmp.filePath("moved")));
        const QString setup = tmp.filePath("moved/bin/enocell-setup");
        const QString share = tmp.filePath("moved/share/enocell");
        // A mark that only the installed copy carries.
        QFile manual(share + "/manual/manual.html");
        QVERIFY(manual.open(QIODevice::Append));
        manual.write("<!-- installed copy -->\n");
        manual.close();

        const Run made = run(setup, {tmp.filePath("cellar")});
        QVERIFY2(made.exitCode == 0, qPrintable(made.output));
        QVERIFY(QFile::exists(tmp.filePath("cellar/enocell.mdb")));
        QCOMPARE(fileBytes(tmp.filePath("cellar/manual.html")), fileBytes(share + "/manual/manual.html"));

        REQUIRE_FIXTURE(fixturePath("access/cellar-access2000.mdb"));
        const Run imported = run(setup,
                                 {"--import", fixturePath("access/cellar-access2000.mdb"), tmp.filePath("imported")});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.output));
        QVERIFY(imported.output.contains("Schede: 8 rows"));

        // Without its shipped data the installed program says where it looked,
        // though the source tree's share/ is still there to be found.
        QVERIFY(QDir(share).removeRecursively());
        const Run lost = run(setup, {tmp.filePath("lost")});
        QCOMPARE(lost.exitCode, 1);
        QVERIFY2(lost.output.contains(share + "/db/"), qPrintable(lost.output));
        QVERIFY(!QFile::exists(tmp.filePath("lost/enocell.mdb")));
    }
};

ENOCELL_TEST(InstalledProgramTest)
#include "InstalledProgramTest.moc"
