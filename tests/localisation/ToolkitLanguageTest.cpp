#include "TestMain.h"

#include "core/LanguageLocale.h"
#include "core/TranslationTable.h"
#include "localisation/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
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

// A machine in the C locale has no dates or numbers of any language: they
// follow the language file's code there, and only there.
class LanguageLocaleTest : public QObject {
    Q_OBJECT
    QLocale m_before;

private slots:
    void init() { m_before = QLocale(); }
    void cleanup() { QLocale::setDefault(m_before); }

    void datesAndNumbersFollowTheLanguageOnlyInTheCLocale()
    {
        const TranslationTable italian({"[CODICE_LINGUA]=it"});
        if (QLocale::system().language() != QLocale::C || QLocale().language() != QLocale::C) {
            // The machine's (or the program's) own locale is kept.
            QVERIFY(!useLanguageLocale(italian));
            QCOMPARE(QLocale(), m_before);
            return;
        }
        QVERIFY(useLanguageLocale(italian));
        QCOMPARE(QLocale().toString(15.5, 'f', 2), "15,50");
        QCOMPARE(QLocale().toString(QDate(2026, 12, 21), QLocale::ShortFormat), "21/12/26");
        // A later change of language follows. English, and a file without a
        // code, keep the C locale: English already, with the day first.
        QVERIFY(useLanguageLocale(TranslationTable({"[CODICE_LINGUA]=en"})));
        QCOMPARE(QLocale().language(), QLocale::C);
        QCOMPARE(QLocale().toString(15.5, 'f', 2), "15.50");
        QVERIFY(!useLanguageLocale(TranslationTable({"[TITOLO]=Enocell"})));
        QCOMPARE(QLocale().language(), QLocale::C);
    }
};

ENOCELL_TEST(ToolkitLanguageTest)
ENOCELL_TEST(LanguageLocaleTest)
#include "ToolkitLanguageTest.moc"
