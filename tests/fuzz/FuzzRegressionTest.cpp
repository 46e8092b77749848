#include "FuzzTargets.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Every seed and every input a fuzzer once found troublesome goes through its
// target again: none may crash or hang.
class FuzzRegressionTest : public QObject {
    Q_OBJECT

    static void feed(const QString& target, void (*run)(const QByteArray&))
    {
        int fed = 0;
        for (const QString& folder : {QStringLiteral(ENOCELL_TEST_FIXTURES "/fuzz/") + target,
                                      QStringLiteral(ENOCELL_SHARE_DIR "/../fuzz/corpus/") + target}) {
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
    void languageFiles() { feed(QStringLiteral("language"), fuzz_targets::languageFile); }
    void reportTemplates() { feed(QStringLiteral("template"), fuzz_targets::reportTemplate); }
    void expressions() { feed(QStringLiteral("expression"), fuzz_targets::expression); }
};

ENOCELL_TEST(FuzzRegressionTest)
#include "FuzzRegressionTest.moc"
