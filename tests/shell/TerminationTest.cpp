#include "RunningProgram.h"
#include "TestMain.h"

#include "shell/TerminationSignals.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

template <class T>
T* named(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

}

// Told to stop by the system while a window holds a change it cannot store,
// the program asks nobody: the change is abandoned, named on the standard
// error, and the run ends.
class TerminationTest : public QObject {
    Q_OBJECT
private slots:
    void signalEndsTheRunWhileACardIsRefused()
    {
        RunningProgram f;
        const int cardsBefore = f.dir.scalar("SELECT count(*) FROM Schede").toInt();
        bool windowClosed = false;
        f.modal.scripts << [&](QDialog& window) {
            QTest::mouseClick(named<QAbstractButton>(window, "btnNew"), Qt::LeftButton);
            QTest::keyClicks(named<QLineEdit>(window, "EditCODICE"), "X1");
            // No description: Confirm refuses the card, which stays in editing.
            QTest::mouseClick(named<QAbstractButton>(window, "btnConferma"), Qt::LeftButton);
            QCOMPARE(f.box.shown.size(), 1);

            // Modal, as its real showing makes it (which takes a new showing).
            window.hide();
            window.setWindowModality(Qt::ApplicationModal);
            window.show();
            TerminationSignals stop([&] { f.program->end(); });
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".")); // the refusal, again
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("card being edited.*X1.*not stored"));
            ::kill(::getpid(), SIGTERM);
            QTRY_VERIFY(!window.isVisible());
            windowClosed = true;
        };
        f.main().show();
        f.main().ArchivioClick();
        QVERIFY(windowClosed);
        QVERIFY(!f.main().isVisible());
        QCOMPARE(f.box.shown.size(), 1); // nothing more was put to the user
        QCOMPARE(f.dir.scalar("SELECT count(*) FROM Schede").toInt(), cardsBefore);
    }
};
ENOCELL_TEST(TerminationTest)

#include "TerminationTest.moc"
