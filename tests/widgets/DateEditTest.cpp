/*
 * Drives the date box with simulated keys and clicks and checks what it stores, shows, signals and
 * refuses. A test builds a small form, types into the box, leaves it by Tab, Enter or a click, and
 * then reads the date, the text and the focus. The storing test is fed by a table of locale, time
 * zone, old date and typed text. The clock, the time zone and the tooltip belong to the whole
 * process, so they are set before the form is used and put back or taken down afterwards.
 */
#include "ScopedTimeZone.h"
#include "TestMain.h"

#include "core/Clock.h"
#include "widgets/DateEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A form of three boxes, the date box in the middle, shown and active so that
// focus and Tab behave as on screen.
struct Form {
    // The boxes are children of the window, which deletes them; the pointers are good only while
    // the form lives.
    explicit Form(const QLocale& locale)
    {
        // Set on the window alone: child widgets inherit their parent's locale unless they set
        // their own.
        window.setLocale(locale);
        auto* layout = new QVBoxLayout(&window);
        // Qt's default Tab order is the order of creation, so these three must be made in the
        // order the tests expect to walk them.
        before = new QLineEdit(&window);
        date = new DateEdit(&window);
        after = new QLineEdit(&window);
        // The casts give the braced list one element type; it could not be deduced from a mix of
        // pointer types.
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(date), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        window.show();
        // Without an active window QApplication::focusWidget() is null, and the focus checks would
        // fail.
        QApplication::setActiveWindow(&window);
    }
    // Selects what the box holds and types over it, as a person does.
    void typeOver(const QString& text)
    {
        date->setFocus();
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text sends no key at all, so the selected text would stay; Delete
        // removes it instead.
        if (text.isEmpty())
            QTest::keyClick(date, Qt::Key_Delete);
        else
            QTest::keyClicks(date, text);
    }

    QWidget window;
    QLineEdit* before;
    DateEdit* date;
    QLineEdit* after;
};

// The two locales put day and month in opposite orders: 15/06/2027 is a date in the first and
// refused in the second.
const QLocale kItalian(QLocale::Italian, QLocale::Italy);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

}

// The fixed clock stands half an hour before midnight, so a small shift forward would already show
// as 21 December.
class DateEditTest : public QObject {
    Q_OBJECT

    FixedClock clock{QDateTime(QDate(2026, 12, 20), QTime(23, 30))};

private slots:
    // Qt Test runs this pair around each test function and each data row, also when a check fails,
    // so the clock is not left pointing into this object once the class is done.
    void init() { Clock::install(&clock); }
    void cleanup() { Clock::install(nullptr); }

    // The values of a row must follow the order and types of these columns. In the refused rows
    // the stored date equals the one before, as a refusal keeps the old value.
    void storesExactlyTheDateTyped_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<bool>("refused");
        const QDate none;
        const QDate old(2026, 1, 10);
        QTest::newRow("it digits only") << kItalian << QByteArray("Europe/Rome") << none << "15062027"
                                        << QDate(2027, 6, 15) << false;
        QTest::newRow("it digits, leading zero")
            << kItalian << QByteArray("Europe/Rome") << none << "05062027" << QDate(2027, 6, 5) << false;
        // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind; a date passed through UTC
        // by mistake could slip by a day in one of them.
        QTest::newRow("it short format") << kItalian << QByteArray("Pacific/Kiritimati") << none << "30/09/2026"
                                         << QDate(2026, 9, 30) << false;
        QTest::newRow("it two-digit year")
            << kItalian << QByteArray("Pacific/Pago_Pago") << none << "15/06/27" << QDate(2027, 6, 15) << false;
        // Together with the row above this brackets the century rule: 27 becomes 2027, while 70
        // becomes 1970.
        QTest::newRow("it six digits, last century")
            << kItalian << QByteArray("Europe/Rome") << none << "010270" << QDate(1970, 2, 1) << false;
        QTest::newRow("it single digits")
            << kItalian << QByteArray("Europe/Rome") << old << "1.2.2025" << QDate(2025, 2, 1) << false;
        QTest::newRow("en month first") << kEnglish << QByteArray("Pacific/Pago_Pago") << none << "6/15/2027"
                                        << QDate(2027, 6, 15) << false;
        QTest::newRow("en digits only") << kEnglish << QByteArray("Pacific/Kiritimati") << old << "09302026"
                                        << QDate(2026, 9, 30) << false;
        QTest::newRow("sv year first, digits only")
            << QLocale(QLocale::Swedish, QLocale::Sweden) << QByteArray("Europe/Rome") << none << "20270615"
            << QDate(2027, 6, 15) << false;
        QTest::newRow("sv year first") << QLocale(QLocale::Swedish, QLocale::Sweden) << QByteArray("Europe/Rome")
                                       << none << "2027-6-15" << QDate(2027, 6, 15) << false;
        QTest::newRow("it no such day") << kItalian << QByteArray("Europe/Rome") << old << "31/02/2025" << old << true;
        // Month 13 must not be rescued by swapping the parts, although 12/13/2026 is a date with
        // the month first.
        QTest::newRow("it no such month")
            << kItalian << QByteArray("Europe/Rome") << none << "12/13/2026" << none << true;
        QTest::newRow("en day in month place")
            << kEnglish << QByteArray("Europe/Rome") << old << "15/06/2027" << old << true;
        // A day and month alone are refused, not completed with the clock's year.
        QTest::newRow("too few digits") << kItalian << QByteArray("Europe/Rome") << old << "1506" << old << true;
        // Letters count neither as a date nor as a refusal: the old date stays and the box shows
        // it again.
        QTest::newRow("letters are no date") << kItalian << QByteArray("Europe/Rome") << old << "ieri" << old << false;
        // Emptying the box is a valid entry: it stores no date and counts as a change.
        QTest::newRow("cleared") << kItalian << QByteArray("Europe/Rome") << old << QString() << none << false;
    }
    void storesExactlyTheDateTyped()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QDate, before);
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        QFETCH(bool, refused);
        // Declared before the form, so the zone is in force when the box is built and restored
        // only after it is destroyed.
        ScopedTimeZone far(zone.constData());
        Form form(locale);
        form.date->setDate(before);
        // The spies are attached after setDate(), so that filling in the old date is not counted.
        QSignalSpy refusals(form.date, &DateEdit::refused);
        QSignalSpy changes(form.date, &DateEdit::daysChanged);
        form.typeOver(typed);
        QTest::keyClick(form.date, Qt::Key_Tab);

        QCOMPARE(QApplication::focusWidget(), form.after); // Tab moves on, taken or refused
        QCOMPARE(form.date->date(), stored);
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        // Ending on the same date signals nothing, whether the text was refused or dropped.
        QCOMPARE(changes.size(), stored == before ? 0 : 1);
        // The box shows the date it holds, in the locale's order with the full
        // year; a refused text stays for correction.
        if (refused)
            QCOMPARE(form.date->text(), typed);
        else
            QCOMPARE(form.date->text(),
                     stored.isValid() ? locale.toString(stored, form.date->displayFormat()) : QString());
        QCOMPARE(form.date->isRefused(), refused);
        // Days are counted from 30 December 1899: 1 February 1970 is 25600. An empty box gives 0.
        if (stored.isValid())
            QCOMPARE(form.date->days(), double(QDate(1899, 12, 30).daysTo(stored)));
        else
            QCOMPARE(form.date->days(), 0.0);
    }

    // Each box must take exactly one key press to pass, in both directions, with and without a
    // date.
    void tabAndShiftTabLeaveEmptyAndFilledBoxes()
    {
        for (const QDate& held : {QDate(), QDate(2027, 6, 15)}) {
            Form form(kItalian);
            form.date->setDate(held);
            form.before->setFocus();
            QTest::keyClick(form.before, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form.date);
            QTest::keyClick(form.date, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form.after);
            // Qt reports Shift+Tab as this key of its own.
            QTest::keyClick(form.after, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), form.date);
            QTest::keyClick(form.date, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), form.before);
            QCOMPARE(form.date->date(), held); // passing through changes nothing
        }
    }

    void enterTakesTheDateOrStaysOnARefusal()
    {
        Form form(kItalian);
        form.typeOver("31/04/2027");
        QTest::keyClick(form.date, Qt::Key_Return);
        // Emptiness is about the date held, not the text: the refused text is still in the box.
        QVERIFY(form.date->isEmpty());
        QCOMPARE(QApplication::focusWidget(), form.date);
        // The text stays, marked, with the reason and the form to type beside it.
        QCOMPARE(form.date->text(), QStringLiteral("31/04/2027"));
        QCOMPARE(form.date->toolTip(),
                 QStringLiteral("'31/04/2027' is not a day of the calendar: type the date as dd/mm/yyyy, such as "
                                "31/12/2026"));
        QVERIFY(form.date->palette().color(QPalette::Text) != QApplication::palette().color(QPalette::Text));
        // Escape gives the old value back and the box its own hint and colour.
        QTest::keyClick(form.date, Qt::Key_Escape);
        // The box held no date before the typing, so the value given back is an empty text.
        QCOMPARE(form.date->text(), QString());
        QVERIFY(!form.date->isRefused());
        QCOMPARE(form.date->toolTip(), QString());
        QCOMPARE(form.date->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
        form.typeOver("30/04/2027");
        QTest::keyClick(form.date, Qt::Key_Return);
        QCOMPARE(form.date->date(), QDate(2027, 4, 30));
    }

    void theReasonIsInSightOnceTheBoxIsLeft()
    {
        // A window without a status bar has only the tooltip to say why: it
        // must still be up once the Tab, Enter or click that left the box is
        // over, though a focus change and a click hide a tooltip.
        const QString reason = QStringLiteral(
            "'31/04/2027' is not a day of the calendar: type the date as dd/mm/yyyy, such as 31/12/2026");
        // Shown at once, not faded in over timers.
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
        // Both effects are settings of the whole application and stay off after this test.
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
        for (const QString& way : {QStringLiteral("Tab"), QStringLiteral("Enter"), QStringLiteral("click")}) {
            Form form(kItalian);
            // The window's activation arrives first, as it has on screen.
            QCoreApplication::processEvents();
            form.typeOver("31/04/2027");
            if (way == QLatin1String("Tab"))
                QTest::keyClick(form.date, Qt::Key_Tab);
            else if (way == QLatin1String("Enter"))
                QTest::keyClick(form.date, Qt::Key_Return);
            else
                QTest::mouseClick(form.after, Qt::LeftButton);
            // Lets events still queued by the key or click run first, so that a late hide or show
            // of the tooltip is counted.
            QCoreApplication::processEvents();
            QVERIFY2(QToolTip::isVisible(), qPrintable(way));
            QCOMPARE(QToolTip::text(), reason);
            // The tooltip is shared by the application, not owned by the form, so each round
            // dismisses its own.
            QToolTip::hideText();
        }
    }

    void calendarOpensOnTheBoxDateElseTodayOfTheClock()
    {
        // Late on 20 December in the far east: the clock's day, not the machine's.
        ScopedTimeZone far("Pacific/Kiritimati");
        Form form(kItalian);
        QToolButton* button = nullptr;
        // Searched before the calendar opens, as QCalendarWidget has tool buttons of its own.
        // Should several be visible, the last is taken.
        for (QToolButton* b : form.date->findChildren<QToolButton*>())
            if (b->isVisible())
                button = b;
        QVERIFY(button);

        QTest::mouseClick(button, Qt::LeftButton);
        QCalendarWidget* calendar = form.date->calendar();
        QVERIFY(calendar && calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 20));
        QVERIFY(form.date->isEmpty()); // opening chooses nothing
        // The keys go to the view inside the calendar, which handles the arrows: Right moves from
        // the 20th to the 21st, and Return takes that day and closes.
        QTest::keyClick(calendar->findChild<QAbstractItemView*>(), Qt::Key_Right);
        QTest::keyClick(calendar->findChild<QAbstractItemView*>(), Qt::Key_Return);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(form.date->date(), QDate(2026, 12, 21));

        form.date->setDate(QDate(2030, 3, 5));
        form.date->setFocus();
        // F4 is the keyboard's way to open the calendar. The pointer fetched earlier is used
        // again, so the box must keep the same calendar between openings.
        QTest::keyClick(form.date, Qt::Key_F4);
        QCOMPARE(calendar->selectedDate(), QDate(2030, 3, 5));
        // The page must have turned too: a selected date alone could lie on a month out of view.
        QCOMPARE(calendar->yearShown(), 2030);
        QTest::keyClick(calendar, Qt::Key_Escape);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(form.date->date(), QDate(2030, 3, 5));
    }

    void aReadOnlyBoxTakesNoTypingNorCalendar()
    {
        Form form(kItalian);
        form.date->setDate(QDate(2027, 6, 15));
        form.date->setReadOnly(true);
        form.typeOver("01012030");
        QTest::keyClick(form.date, Qt::Key_F4);
        // No calendar exists at all in this new form, which shows that F4 did not even create one.
        QVERIFY(!form.date->calendar());
        // Leaving the box is what takes a typed text, so only now would 1 January 2030 have
        // replaced the date.
        QTest::keyClick(form.date, Qt::Key_Tab);
        QCOMPARE(form.date->date(), QDate(2027, 6, 15));
    }
};

// Registers the class before main() runs; the class name is also what "-c" selects it by.
ENOCELL_TEST(DateEditTest)
#include "DateEditTest.moc"
