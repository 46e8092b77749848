#include "TestMain.h"

#include "core/TranslationTable.h"
#include "localisation/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

// The toolkit's own dialog texts follow the language file's code; a file
// without one, or a code the toolkit has no translation for, leaves them in
// English, dropping the language used before.
class ToolkitLanguageTest : public QObject {
    Q_OBJECT

    static QString lookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }

private slots:
    void initTestCase()
    {
        if (!QFile::exists(toolkitTranslationsFolder() + "/qtbase_it.qm"))
            QSKIP("the toolkit's translations are not installed");
    }
    void cleanup() { useToolkitLanguage(TranslationTable(), toolkitTranslationsFolder()); }

    void followsTheLanguageCode_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Italian") << QStringList{"[CODICE_LINGUA]=it"} << true << "Cerca in:";
        QTest::newRow("spaces around") << QStringList{"[codice_lingua]= it "} << true << "Cerca in:";
        QTest::newRow("no code") << QStringList{"[TITOLO]=Enocell"} << false << "Look in:";
        QTest::newRow("no translation") << QStringList{"[CODICE_LINGUA]=xx"} << false << "Look in:";
    }
    void followsTheLanguageCode()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, used);
        QFETCH(QString, expected);
        // Italian first: each case replaces it, or drops it.
        QVERIFY(useToolkitLanguage(TranslationTable({"[CODICE_LINGUA]=it"}), toolkitTranslationsFolder()));
        QCOMPARE(useToolkitLanguage(TranslationTable(lines), toolkitTranslationsFolder()), used);
        QCOMPARE(lookIn(), expected);
    }
};

ENOCELL_TEST(ToolkitLanguageTest)
#include "ToolkitLanguageTest.moc"
