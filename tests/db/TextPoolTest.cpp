#include "TestMain.h"

#include "db/TextPool.h"

#include <QTest>

// The texts read for every row of a large table are held once per distinct
// text of a column wherever they repeat enough to be worth it.
class TextPoolTest : public QObject {
    Q_OBJECT
private slots:
    void repeatedTextsAreHeldOnce_data()
    {
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("repeats"); // how many rows give each text
        QTest::addColumn<bool>("shared");
        // Producers of a large cellar: thousands of names, each on many cards.
        QTest::newRow("many distinct, each often") << 7000 << 40 << true;
        // Descriptions and tasting notes: about half the cards repeat one.
        QTest::newRow("half repeated") << 6000 << 2 << true;
        // Codes: every one unique, not worth a pool's keys.
        QTest::newRow("unique") << 6000 << 1 << false;
    }
    void repeatedTextsAreHeldOnce()
    {
        QFETCH(int, distinct);
        QFETCH(int, repeats);
        QFETCH(bool, shared);
        db::TextPools pools;
        std::vector<QString> first(static_cast<size_t>(distinct));
        int sharedCount = 0;
        // Rows in the order of their texts, as a table sorted by the column.
        for (int i = 0; i < distinct; ++i) {
            const QByteArray utf8 = QStringLiteral("Cantina Ægidius № %1").arg(i).toUtf8();
            for (int r = 0; r < repeats; ++r) {
                const QString text = pools.text(3, utf8.constData(), int(utf8.size()));
                QCOMPARE(text, QString::fromUtf8(utf8));
                if (r == 0)
                    first[size_t(i)] = text;
                else
                    sharedCount += text.isSharedWith(first[size_t(i)]);
            }
        }
        if (shared)
            QCOMPARE(sharedCount, distinct * (repeats - 1));
        // The pool's keys are forgotten; the texts given stay as they were.
        pools.clear();
        QCOMPARE(first.back(), QStringLiteral("Cantina Ægidius № %1").arg(distinct - 1));
    }
};

ENOCELL_TEST(TextPoolTest)
#include "TextPoolTest.moc"
