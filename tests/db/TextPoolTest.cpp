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
        QTest::addColumn<int>("repeats");   // how many rows give each text
        QTest::addColumn<bool>("shuffled"); // else each text's rows one after the other
        QTest::addColumn<bool>("shared");
        // Producers of a large cellar: thousands of names, each on many cards.
        QTest::newRow("many distinct, each often") << 7000 << 40 << false << true;
        // Descriptions and tasting notes: about half the cards repeat one,
        // and the rows, read by id, meet the repeats in no order.
        QTest::newRow("half repeated, in order") << 6000 << 2 << false << true;
        QTest::newRow("half repeated, any order") << 30000 << 2 << true << true;
        // Codes: every one unique, not worth a pool's keys.
        QTest::newRow("unique") << 30000 << 1 << true << false;
    }
    void repeatedTextsAreHeldOnce()
    {
        QFETCH(int, distinct);
        QFETCH(int, repeats);
        QFETCH(bool, shuffled);
        QFETCH(bool, shared);
        std::vector<int> rows; // the text each row gives
        for (int i = 0; i < distinct; ++i)
            rows.insert(rows.end(), size_t(repeats), i);
        quint32 seed = 3;
        for (size_t i = rows.size(); shuffled && i > 1; --i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(rows[i - 1], rows[(seed >> 8) % i]);
        }
        db::TextPools pools;
        std::vector<QString> first(static_cast<size_t>(distinct));
        int sharedCount = 0;
        for (int i : rows) {
            const QByteArray utf8 = QStringLiteral("Cantina Ægidius № %1").arg(i).toUtf8();
            const QString text = pools.text(3, utf8.constData(), int(utf8.size()));
            QCOMPARE(text, QString::fromUtf8(utf8));
            if (first[size_t(i)].isNull())
                first[size_t(i)] = text;
            else
                sharedCount += text.isSharedWith(first[size_t(i)]);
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
