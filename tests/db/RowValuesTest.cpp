#include "TestMain.h"

#include "db/RowValues.h"

#include <QTest>

using db::FieldKind;

// A row held in cells gives back each value as it was set: the same type and
// value, null as null, a value of another type than its column's as given.
class RowValuesTest : public QObject {
    Q_OBJECT
private slots:
    void valuesComeBackAsSet_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        const auto k = [](FieldKind kind) { return int(kind); };
        QTest::newRow("text") << k(FieldKind::Text) << QVariant(QStringLiteral("Barolo Ærø"));
        QTest::newRow("empty text") << k(FieldKind::Text) << QVariant(QString::fromUtf8("", 0));
        QTest::newRow("null text") << k(FieldKind::Text) << QVariant(QString());
        QTest::newRow("null") << k(FieldKind::Text) << QVariant();
        QTest::newRow("number") << k(FieldKind::Float) << QVariant(-12.375);
        QTest::newRow("minus zero") << k(FieldKind::Float) << QVariant(-0.0);
        QTest::newRow("day") << k(FieldKind::DateTime) << QVariant(46391.5);
        QTest::newRow("flag") << k(FieldKind::Boolean) << QVariant(true);
        QTest::newRow("large count") << k(FieldKind::Integer) << QVariant(qint64(-9007199254740993));
        QTest::newRow("counter") << k(FieldKind::AutoNumber) << QVariant(qint64(42));
        // Another type than the column's: the row keeps it as given.
        QTest::newRow("integer in a number column") << k(FieldKind::Float) << QVariant(qint64(7));
        QTest::newRow("number in a text column") << k(FieldKind::Text) << QVariant(2.5);
        QTest::newRow("int in a count column") << k(FieldKind::Integer) << QVariant(int(3));
    }
    void valuesComeBackAsSet()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        auto columns = std::make_shared<db::CellColumns>();
        columns->kinds = {FieldKind::Integer, FieldKind(kind), FieldKind::Text};
        db::RowValues row(columns);
        row.set(0, qint64(5));
        row.set(2, QStringLiteral("beside"));
        row.set(1, value);
        const auto same = [&](const db::RowValues& r) {
            QCOMPARE(r[1].metaType(), value.metaType());
            QCOMPARE(r[1].isNull(), value.isNull());
            QCOMPARE(r[1], value);
            if (value.metaType() == QMetaType::fromType<QString>())
                QCOMPARE(r[1].toString().isNull(), value.toString().isNull());
            if (value.metaType() == QMetaType::fromType<double>())
                QCOMPARE(std::signbit(r[1].toDouble()), std::signbit(value.toDouble()));
            QCOMPARE(r[0], QVariant(qint64(5)));
            QCOMPARE(r[2], QVariant(QStringLiteral("beside")));
        };
        same(row);
        same(db::RowValues(row));
        const std::vector<QVariant> all = row.toVector();
        QCOMPARE(all.at(1), value);
        row.loosen();
        same(row);
    }

    // A text set again as it was, as an edit or a calculation does at every
    // pass, adds nothing to the column's texts; another text does.
    void aTextSetAgainAddsNone()
    {
        auto columns = std::make_shared<db::CellColumns>();
        columns->kinds = {FieldKind::Text};
        db::RowValues row(columns);
        row.set(0, QStringLiteral("Nebbiolo"));
        const quint32 first = row.textIndex(0);
        row.set(0, QStringLiteral("Nebbiolo"));
        QCOMPARE(row.textIndex(0), first);
        row.set(0, QStringLiteral("Dolcetto"));
        QVERIFY(row.textIndex(0) != first);
        QCOMPARE(row[0], QVariant(QStringLiteral("Dolcetto")));
        row.set(0, QVariant());
        QVERIFY(row[0].isNull());
        QVERIFY(row.isCompact());
    }
};

ENOCELL_TEST(RowValuesTest)
#include "RowValuesTest.moc"
