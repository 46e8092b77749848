/*
 * Checks how long the splash stays on screen, with clocks that are moved by hand so that no test
 * really waits. The form notes when it was shown and, on hiding, asks the installed clock to wait
 * for what is missing of two seconds; waitedMs tells how much that was. The first tests drive the
 * form alone, the later ones a whole program start. Derived clocks look at the splash during the
 * wait or let time run on by themselves. Each test installs its clock before the form or program
 * is made, and cleanup() removes it.
 */
#include "RunningProgram.h"
#include "TestMain.h"

#include "info/SplashForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>

namespace {

// A fixed clock that notes whether the splash was still on screen while the
// program waited.
class WatchingClock : public FixedClock {
public:
    using FixedClock::FixedClock;
    // The look is taken before the base class counts the wait. A later wait overwrites the flag,
    // and without a splash it is false.
    void waitMs(int ms) override
    {
        visibleWhileWaiting = splash && splash->isVisible();
        FixedClock::waitMs(ms);
    }
    QWidget* splash = nullptr;
    bool visibleWhileWaiting = false;
};

// A clock whose time runs on by `stepMs` at every reading: a slow start.
class SlowClock : public FixedClock {
public:
    SlowClock(QDateTime at, qint64 stepMs) : FixedClock(std::move(at)), m_step(stepMs) {}
    QDateTime now() const override
    {
        // now() is const in the base class, hence the cast; the clocks made here are not const
        // objects. Time moves before it is read, so with a step of 3000 the first reading is
        // already three seconds after the start time.
        const_cast<SlowClock*>(this)->advanceMs(m_step);
        return FixedClock::now();
    }

private:
    qint64 m_step;
};

const QDateTime kStart(QDate(2026, 3, 10), QTime(9, 0));

}

class SplashTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, also after a failed one. The clocks are locals
    // of the tests, so the pointer to one must not stay installed for the next.
    void cleanup() { Clock::install(nullptr); }

    // The expected wait is 2000 less the time shown, never below zero: 500 leaves 1500, 1999
    // leaves 1, and 2000 or 2500 leave nothing.
    void staysUpForTwoSeconds_data()
    {
        QTest::addColumn<qint64>("shownMs");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("hidden at once") << qint64(0) << qint64(2000);
        QTest::newRow("half a second") << qint64(500) << qint64(1500);
        QTest::newRow("just short") << qint64(1999) << qint64(1);
        QTest::newRow("exactly two seconds") << qint64(2000) << qint64(0);
        QTest::newRow("longer") << qint64(2500) << qint64(0);
        // Time shown comes out as minus one hour. Plain subtraction would hold the program for
        // 3602000 ms; the wait must stay at the full 2000.
        QTest::newRow("clock put back an hour") << qint64(-3600000) << qint64(2000);
    }
    void staysUpForTwoSeconds()
    {
        QFETCH(qint64, shownMs);
        QFETCH(qint64, waitMs);
        WatchingClock clock(kStart);
        Clock::install(&clock);
        TSplashForm splash;
        // The clock has to be installed before the form exists, so it learns of the form only
        // here.
        clock.splash = &splash;
        splash.show();
        QCOMPARE(splash.shownAt(), kStart);
        // Stands for the work of a start between showing and hiding.
        clock.advanceMs(shownMs);
        splash.hide();
        QCOMPARE(clock.waitedMs, waitMs);
        // With nothing to wait for, waitMs may not be called at all and the flag then says
        // nothing.
        if (waitMs > 0)
            QVERIFY(clock.visibleWhileWaiting);
        QVERIFY(!splash.isVisible());
    }

    void neverShownHidesWithoutWaiting()
    {
        FixedClock clock(kStart);
        Clock::install(&clock);
        TSplashForm splash;
        // Without show() there is no moment to count from, so hiding must not cost two seconds.
        splash.hide();
        QCOMPARE(clock.waitedMs, qint64(0));
    }

    // A form made by itself, outside a program start, still carries the bracketed tokens that the
    // start later translates.
    void holdsTheDesignedTexts()
    {
        TSplashForm splash;
        auto text = [&](const char* name) { return splash.findChild<QLabel*>(name)->text(); };
        QCOMPARE(text("Label1"), "[SPLASH]");
        QCOMPARE(text("Label4"), "[VERSIONE] 04.03");
        QCOMPARE(text("Label2"), "[CARICAMENTO]");
        QCOMPARE(text("build_label"), "build 11.03.2011");
        QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    // The program's start: quicker than two seconds by the fixed clock, so the
    // splash holds it for the rest.
    void aQuickStartWaitsForTheRest()
    {
        RunningProgram run;
        QVERIFY2(run.startMessages.isEmpty(), qPrintable(run.startMessages.join('\n')));
        // The fixed clock stands still while the program starts, so no time counts as shown and
        // the whole two seconds are waited.
        QCOMPARE(run.clock.waitedMs, qint64(2000));
        QVERIFY(!run.program->SplashForm);
    }

    // What the splash reads while the start holds it up, in each language.
    void labelsAreTranslatedAtStart_data()
    {
        QTest::addColumn<QString>("languageFile");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << "english.lng"
                                 << QStringList({"Wine cellar manager", "Version 04.03", "Loading, please wait...",
                                                 "Opening the cellar…", "build 11.03.2011"});
        QTest::newRow("Italian") << "italiano.lng"
                                 << QStringList({"Gestione cantina", "Versione 04.03", "Caricamento in corso...",
                                                 "Apertura della cantina…", "build 11.03.2011"});
    }
    void labelsAreTranslatedAtStart()
    {
        QFETCH(QString, languageFile);
        QFETCH(QStringList, texts);
        class ReadingClock : public FixedClock {
        public:
            using FixedClock::FixedClock;
            void waitMs(int ms) override
            {
                // The splash is made inside the program's start, so it is looked up by object
                // name. The order of the label names is the order of the expected texts, and a
                // second wait with the splash visible would append five more and fail the
                // comparison.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == "SplashForm" && w->isVisible())
                        for (const char* name : {"Label1", "Label4", "Label2", "StepLabel", "build_label"})
                            seen << w->findChild<QLabel*>(name)->text();
                FixedClock::waitMs(ms);
            }
            QStringList seen;
        } clock(kStart);
        TempDataDir dir;
        // QFile::copy does not overwrite, so the language file already there has to go first.
        QFile::remove(dir.file("language.ini"));
        QVERIFY(QFile::copy(dir.file(languageFile), dir.file("language.ini")));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ScriptedMessageBox box;
        Clock::install(&clock);
        MessageBox::install(&box);
        {
            // The inner block ends the program while its message box and directory are still in
            // place.
            Program program;
            program.start();
        }
        MessageBox::install(nullptr);
        QDir::setCurrent(previous);
        QVERIFY2(box.shown.isEmpty(), qPrintable(box.texts().join('\n')));
        QCOMPARE(clock.seen, texts);
    }

    void aSlowStartDoesNotWait()
    {
        TempDataDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Two readings of this clock lie at least 3000 ms apart, so by the time the splash is
        // hidden its two seconds are over.
        SlowClock clock(kStart, 3000);
        ScriptedMessageBox box;
        Clock::install(&clock);
        MessageBox::install(&box);
        {
            Program program;
            program.start();
            QVERIFY(!program.SplashForm);
        }
        MessageBox::install(nullptr);
        QDir::setCurrent(previous);
        QVERIFY2(box.shown.isEmpty(), qPrintable(box.texts().join('\n')));
        QCOMPARE(clock.waitedMs, qint64(0));
    }

    // Without its database the main window's creation stops before it shows
    // the splash: the start offers a cellar (cancelled here) and does not wait.
    void aStartThatNeverShowsTheSplashDoesNotWait()
    {
        RunningProgram run([](TempDataDir& dir) { QFile::remove(dir.databasePath()); });
        // The one modal window is the offer of a cellar; it shows that the start went that way and
        // did not simply fail early.
        QCOMPARE(run.modal.shown.size(), 1);
        QCOMPARE(run.clock.waitedMs, qint64(0));
    }
};

ENOCELL_TEST(SplashTest)
#include "SplashTest.moc"
