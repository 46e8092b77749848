#include "FuzzTargets.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

// Every seed and every input a fuzzer once found troublesome goes through its
// target again: none may crash or hang.
class FuzzRegressionTest : public QObject {
    Q_OBJECT

    // The kept findings, the seeds, and the shipped files a target is seeded with.
    static void feed(const QString& target, const std::function<void(const QByteArray&)>& run,
                     const QString& shipped = {})
    {
        int fed = 0;
        QStringList folders{QStringLiteral(ENOCELL_TEST_FIXTURES "/fuzz/") + target,
                            QStringLiteral(ENOCELL_SHARE_DIR "/../fuzz/corpus/") + target};
        if (!shipped.isEmpty())
            folders << QStringLiteral(ENOCELL_SHARE_DIR "/") + shipped;
        for (const QString& folder : folders) {
            const QDir dir(folder);
            for (const QString& name : dir.entryList(QDir::Files)) {
                QFile f(dir.filePath(name));
                QVERIFY(f.open(QIODevice::ReadOnly));
                run(f.readAll());
                ++fed;
            }
        }
        QVERIFY2(fed > 0, qPrintable(target));
    }

private slots:
    void languageFiles() { feed(QStringLiteral("language"), fuzz_targets::languageFile, QStringLiteral("lang")); }
    void reportTemplates()
    {
        feed(
            QStringLiteral("template"), [](const QByteArray& b) { fuzz_targets::reportTemplate(b); },
            QStringLiteral("templates"));
    }
    // Seeds that are refused before the layout leave the fuzzer nothing to
    // vary there: every shipped template is laid out with the fuzzer's data.
    void shippedTemplatesAreLaidOut()
    {
        const QDir dir(QStringLiteral(ENOCELL_SHARE_DIR "/templates"));
        const QStringList names = dir.entryList({QStringLiteral("*.frf")}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(fuzz_targets::reportTemplate(f.readAll()), qPrintable(name));
        }
    }
    void expressions() { feed(QStringLiteral("expression"), fuzz_targets::expression); }
};

ENOCELL_TEST(FuzzRegressionTest)
#include "FuzzRegressionTest.moc"
