/*
 * Checks a numeric edit box from both sides: which keys it takes and what number it reads from
 * them, and how a number put in by code is rounded and displayed. The typing test uses a single
 * box. The others use a pair, because the text changes with the focus: a plain number while
 * editing, the formatted one after leaving. Expected texts that the box itself produces go through
 * local(), while typed text keeps the separator that was typed.
 */
#include "TestMain.h"

#include "widgets/CurrencyEdit.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// "4,50" in the system's separator.
QString local(QString text) { return text.replace(QLatin1Char('.'), QLocale().decimalPoint()); }

// A box under test and another to move the focus to.
struct TwoBoxes {
    // The window must stay declared before the boxes, since members are initialised in that order
    // and the boxes take it as parent. As their parent it also deletes them.
    QWidget window;
    CurrencyEdit* box = new CurrencyEdit(&window);
    CurrencyEdit* other = new CurrencyEdit(&window);
    TwoBoxes()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
    }
};
}

class CurrencyEditTest : public QObject {
    Q_OBJECT

private slots:
    void typingTakesOnlyASignedNumberWithTwoDecimals_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("refused");
        QTest::newRow("whole number") << "12"
                                      << "12" << 12.0 << 0;
        QTest::newRow("point") << "4.25"
                               << "4.25" << 4.25 << 0;
        QTest::newRow("comma") << "4,25"
                               << "4,25" << 4.25 << 0;
        QTest::newRow("negative") << "-3,5"
                                  << "-3,5" << -3.5 << 0;
        QTest::newRow("plus sign") << "+2"
                                   << "+2" << 2.0 << 0;
        QTest::newRow("leading separator") << ",5"
                                           << ",5" << 0.5 << 0;
        // A refused key leaves the text as it was: 4.25 is complete, so the 7 is dropped and
        // counted once.
        QTest::newRow("third decimal") << "4.257"
                                       << "4.25" << 4.25 << 1;
        // Typing goes on after a refusal: the second point is dropped, yet the 3 still fits as
        // second decimal and gives 1.23.
        QTest::newRow("second separator") << "1.2.3"
                                          << "1.23" << 1.23 << 1;
        QTest::newRow("letter") << "12a"
                                << "12" << 12.0 << 1;
        QTest::newRow("sign after a digit") << "1-"
                                            << "1" << 1.0 << 1;
        QTest::newRow("two signs") << "--1"
                                   << "-1" << -1.0 << 1;
        QTest::newRow("blank") << "1 2"
                               << "12" << 12.0 << 1;
        // A lone sign has to be accepted, or no negative number could be started. Until a digit
        // follows, it reads as 0.
        QTest::newRow("sign alone") << "-"
                                    << "-" << 0.0 << 0;
        QTest::newRow("nothing") << ""
                                 << "" << 0.0 << 0;
    }
    void typingTakesOnlyASignedNumberWithTwoDecimals()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(int, refused);
        CurrencyEdit box;
        // QLineEdit emits inputRejected for a key it does not accept, so the count equals the
        // number of refused keys.
        QSignalSpy beeps(&box, &QLineEdit::inputRejected);
        box.show();
        box.setFocus();
        QTest::keyClicks(&box, keys);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.value(), value);
        QCOMPARE(beeps.count(), refused);
        QCOMPARE(box.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    void valuesPutInAreRoundedAndShownThroughTheFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("put");
        QTest::addColumn<double>("reads");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("editing");
        // With this format 4.5 shows two decimals, but drops the trailing zero while being edited.
        QTest::newRow("price") << "0.00;;#" << 4.5 << 4.5 << local("4.50") << local("4.5");
        QTest::newRow("price, three decimals") << "0.00;;#" << 4.567 << 4.57 << local("4.57") << local("4.57");
        // The double nearest to 2.675 lies slightly below it, so plain rounding of the binary
        // value would give 2.67. The box is expected to round the decimal number as written, and
        // so is -1.005 in the next row.
        QTest::newRow("half a cent rounds up") << "0.00;;#" << 2.675 << 2.68 << local("2.68") << local("2.68");
        QTest::newRow("negative half a cent") << "0.00;;#" << -1.005 << -1.01 << local("-1.01") << local("-1.01");
        QTest::newRow("zero shows as nothing") << "0.00;;#" << 0.0 << 0.0 << ""
                                               << "";
        // Rounded to cents this is 0, so it takes the empty text of zero and not a "-0.00".
        QTest::newRow("less than a cent") << "0.00;;#" << -0.001 << 0.0 << ""
                                          << "";
        QTest::newRow("quantity") << "0;;#" << 1.0 << 1.0 << "1"
                                  << "1";
        // The format only affects the display: the box shows 2 but still reads 1.5, and the
        // fraction is back as soon as the box gets the focus.
        QTest::newRow("quantity with a fraction") << "0;;#" << 1.5 << 1.5 << "2" << local("1.5");
        QTest::newRow("large price") << "0.00;;#" << 123456.78 << 123456.78 << local("123456.78") << local("123456.78");
    }
    void valuesPutInAreRoundedAndShownThroughTheFormat()
    {
        QFETCH(QString, format);
        QFETCH(double, put);
        QFETCH(double, reads);
        QFETCH(QString, shown);
        QFETCH(QString, editing);
        TwoBoxes w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        CurrencyEdit* box = w.box;
        CurrencyEdit* other = w.other;
        // The box under test must be without focus here, so that setValue is seen through the
        // format and not as editing text.
        other->setFocus();

        box->setDisplayFormat(format);
        box->setValue(put);
        QCOMPARE(box->value(), reads);
        QCOMPARE(box->text(), shown);
        box->setFocus();
        QCOMPARE(box->text(), editing);
        QCOMPARE(box->value(), reads);
        // Nothing was typed in between, so entering and leaving must change neither the text nor
        // the number.
        other->setFocus();
        QCOMPARE(box->text(), shown);
        QCOMPARE(box->value(), reads);
    }

    void whatIsTypedIsShownThroughTheFormatOnLeaving()
    {
        TwoBoxes w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        CurrencyEdit* box = w.box;
        CurrencyEdit* other = w.other;
        box->setFocus();
        QTest::keyClicks(box, "7,2");
        other->setFocus();
        // No format was set in this test, so two decimals are the box's default. The typed comma
        // also gives way to the system's separator.
        QCOMPARE(box->text(), local("7.20"));
        QCOMPARE(box->value(), 7.2);
        box->setFocus();
        // Ctrl+A makes the next key replace the whole 7.2. What remains is a lone sign, which
        // reads as 0 and therefore leaves the box empty.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, "-");
        other->setFocus();
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->value(), 0.0);
    }
};

ENOCELL_TEST(CurrencyEditTest)

#include "CurrencyEditTest.moc"
