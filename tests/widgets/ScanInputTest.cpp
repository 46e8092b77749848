/*
 * Types text into a line edit at a chosen pace on a clock moved by hand, and checks whether
 * ScanInput takes it as a scan or leaves it as typing. A slow "ab" with Return comes before the
 * code under test, and the counts of scanned and returnPressed signals tell which way the code
 * went. The clock is installed around each test, so the pace does not depend on real time.
 */
#include "TestMain.h"

#include "core/Clock.h"
#include "widgets/ScanInput.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// A scanner's burst told from typing by the time between keys, Shift and
// all; the burst's characters taken back out of the box.
class ScanInputTest : public QObject {
    Q_OBJECT

    FixedClock m_clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};

    void keys(QLineEdit& edit, const QString& text, int msPerKey, bool withShift)
    {
        // The clock moves before each character and once more before Return: "BAR-16" at 8 ms
        // takes seven steps, 56 ms. Shift is pressed and released without moving it, as part of
        // its letter.
        for (const QChar c : text) {
            m_clock.advanceMs(msPerKey);
            if (withShift && c.isUpper())
                QTest::keyPress(&edit, Qt::Key_Shift);
            QTest::keyClicks(&edit, QString(c));
            if (withShift && c.isUpper())
                QTest::keyRelease(&edit, Qt::Key_Shift);
        }
        m_clock.advanceMs(msPerKey);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

private slots:
    void init() { Clock::install(&m_clock); }
    void cleanup() { Clock::install(nullptr); }

    void tellsAScanFromTyping_data()
    {
        QTest::addColumn<int>("msPerKey");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("scanned");
        QTest::newRow("scanner, capitals with Shift") << 8 << "BAR-16" << true;
        QTest::newRow("scanner, digits") << 40 << "8001234567897" << true;
        QTest::newRow("a person") << 120 << "BAR-16" << false;
        // Too fast is refused like too slow: 8 and 40 ms pass, 0 and 120 do not.
        QTest::newRow("pasted at once") << 0 << "BAR-16" << false;
        QTest::newRow("two keys are no code") << 8 << "B1" << false;
    }
    void tellsAScanFromTyping()
    {
        QFETCH(int, msPerKey);
        QFETCH(QString, code);
        QFETCH(bool, scanned);
        QLineEdit edit;
        edit.show();
        ScanInput scanner(&edit);
        scanner.watch(&edit);
        QSignalSpy scans(&scanner, &ScanInput::scanned);
        QSignalSpy enters(&edit, &QLineEdit::returnPressed);
        keys(edit, "ab", 300, false); // a person's first
        QCOMPARE(enters.size(), 1);
        keys(edit, code, msPerKey, true);
        QCOMPARE(scans.size(), scanned ? 1 : 0);
        if (scanned) {
            QCOMPARE(scans.first().first().toString(), code);
            QCOMPARE(edit.text(), QString("ab")); // the burst taken back out
            QCOMPARE(enters.size(), 1);           // and its Enter
        } else {
            QCOMPARE(edit.text(), "ab" + code);
            QCOMPARE(enters.size(), 2);
        }
    }
};
ENOCELL_TEST(ScanInputTest)
#include "ScanInputTest.moc"
