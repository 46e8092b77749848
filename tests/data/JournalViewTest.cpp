#include "EngineCellar.h"
#include "TestMain.h"

#include "data/JournalView.h"
#include "db/DateValue.h"

#include <QTest>

// The journal list over rows that tell engines apart: names that differ in
// accents, case and apostrophes, empty and missing ones, and times at the
// edges of a day. Both engines list the same rows in the same order.
class JournalViewTest : public QObject {
    Q_OBJECT

    struct Row {
        const char* code;
        QVariant name;
        QVariant day;
        double quantity;
    };
    // IDs from 1 in this order.
    static inline const Row kRows[] = {
        {"A1", "Caffè", "2026-03-05", 1},           // midnight, as a day alone is stored
        {"A2", "caffe", "2026-03-05 00:00:00", 2},  // midnight written out
        {"A3", "L'Arco", "2026-03-05 23:59:00", 4}, // the day's last minute
        {"A4", "Larco", "2026-03-05 23:59:59", 8},  // and its last second
        {"A5", "", "2026-03-06", 16},               // the day after
        {"A6", {}, "2026-03-04 23:59:59", 32},      // the last second of the day before
        {"A7", "Élan", {}, 64},                     // no date
        {"A8", "elan", "2026-02-28 12:00:00", 128},
        {"A9", "CAFFÈ", "2026-03-05 12:30:00", 256},
    };

    static void seed(const TempDataDir& dir)
    {
        for (const Row& r : kRows)
            dir.exec(R"(INSERT INTO "Giornale" ("Causale", "Data", "Codice", "Descrizione", "Anno", "Quantita",
                        "Prezzo_acq", "Prezzo_ven") VALUES ('C', ?, ?, ?, '2020', ?, 1, 2))",
                     {r.day, r.code, r.name, r.quantity});
    }

    static double day(int y, int m, int d) { return db::toDays(QDate(y, m, d)); }

    // The IDs listed, in their order, and the sum of their quantities.
    QPair<QList<qint64>, double> listed(const data::JournalCriteria& criteria, data::JournalView::Column order,
                                        bool descending)
    {
        data::JournalView view(*m_database);
        view.setCriteria(criteria);
        view.setOrder(order, descending);
        view.reload();
        QList<qint64> ids;
        double sum = 0;
        for (int i = 0; i < view.count(); ++i) {
            ids << view.row(i).id;
            sum += view.row(i).quantity;
        }
        return {ids, sum};
    }

    const bool m_onServer;
    std::unique_ptr<EngineCellar> m_cellar;
    std::unique_ptr<db::Database> m_database;

public:
    explicit JournalViewTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void initTestCase()
    {
        m_cellar = std::make_unique<EngineCellar>(m_onServer, false, seed);
        m_database = m_cellar->open();
    }
    void cleanupTestCase()
    {
        m_database.reset();
        m_cellar.reset();
    }

    // Case is ignored and accents decide only between otherwise equal
    // names; ties keep the order of entry; a missing value lists first.
    void ordersAsTheCellarDoes_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<qint64>>("expected");
        using V = data::JournalView;
        QTest::newRow("name") << int(V::Name) << false << QList<qint64>{6, 5, 2, 1, 9, 8, 7, 3, 4};
        QTest::newRow("name, descending") << int(V::Name) << true << QList<qint64>{4, 3, 7, 8, 9, 1, 2, 5, 6};
        QTest::newRow("day") << int(V::Day) << false << QList<qint64>{7, 8, 6, 1, 2, 9, 3, 4, 5};
        QTest::newRow("day, descending") << int(V::Day) << true << QList<qint64>{5, 4, 3, 9, 2, 1, 6, 8, 7};
        QTest::newRow("code, descending") << int(V::Code) << true << QList<qint64>{9, 8, 7, 6, 5, 4, 3, 2, 1};
    }
    void ordersAsTheCellarDoes()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(listed({}, data::JournalView::Column(column), descending).first, expected);
    }

    void narrowsAsTheCellarDoes_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<double>("sum");
        // A day whole, from its midnight to its last second.
        QTest::newRow("one day") << day(2026, 3, 5) << day(2026, 3, 5) << "" << QList<qint64>{2, 1, 9, 3, 4} << 271.0;
        QTest::newRow("up to a day, and no date") << 0.0 << day(2026, 3, 4) << "" << QList<qint64>{6, 8, 7} << 224.0;
        QTest::newRow("from a day") << day(2026, 3, 6) << 0.0 << "" << QList<qint64>{5} << 16.0;
        // ASCII letters in either case; an accented letter only as itself.
        QTest::newRow("search folds ASCII letters") << 0.0 << 0.0 << "CAFF" << QList<qint64>{2, 1, 9} << 259.0;
        QTest::newRow("search keeps accents apart") << 0.0 << 0.0 << "è" << QList<qint64>{1} << 1.0;
        QTest::newRow("search, an apostrophe") << 0.0 << 0.0 << "l'a" << QList<qint64>{3} << 4.0;
        QTest::newRow("search, over code and vintage") << 0.0 << 0.0 << "a4larco2020" << QList<qint64>{4} << 8.0;
        QTest::newRow("search, the wildcards are letters") << 0.0 << 0.0 << "%" << QList<qint64>{} << 0.0;
        QTest::newRow("search within a day") << day(2026, 3, 5) << day(2026, 3, 5) << "elan" << QList<qint64>{} << 0.0;
    }
    void narrowsAsTheCellarDoes()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, expected);
        QFETCH(double, sum);
        data::JournalCriteria criteria;
        criteria.days = {from, to};
        criteria.search = search;
        const auto [ids, total] = listed(criteria, data::JournalView::Name, false);
        QCOMPARE(ids, expected);
        QCOMPARE(total, sum);
    }

    // One card's movements: an empty name and a missing one are the same.
    void oneCardsMovements()
    {
        data::JournalCriteria criteria;
        criteria.card = data::JournalCriteria::Card{"A6", "", "2020"};
        QCOMPARE(listed(criteria, data::JournalView::Day, false).first, QList<qint64>{6});
        criteria.card = data::JournalCriteria::Card{"A1", "caffè", "2020"};
        QCOMPARE(listed(criteria, data::JournalView::Day, false).first, QList<qint64>{});
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(JournalViewTest)
#include "JournalViewTest.moc"
