#include "ShellFiles.h"
#include "TestMain.h"

#include "info/SplashForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>

namespace {

// Notes every text the splash's step label painted while the start ran, as a
// person watching the splash would have read them.
class PaintedSteps : public QObject {
public:
    PaintedSteps() { qApp->installEventFilter(this); }
    ~PaintedSteps() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && watched->objectName() == QLatin1String("StepLabel")) {
            const QString text = static_cast<QLabel*>(watched)->text();
            if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text))
                texts << text;
        }
        return false;
    }
};

}

// The order of the start as a person meets it: the language before any
// message, the splash before the housekeeping, an offer where there is no
// cellar.
class StartTest : public QObject {
    Q_OBJECT
private slots:
    // The language file is read before the housekeeping can fail.
    void messagesOfTheStartCarryTheTitle()
    {
        RunningProgram f([](TempDataDir& d) { writeFile(d.databasePath(), "this is not a database"); });
        QVERIFY(!started(f));
        QCOMPARE(f.startShown.size(), 1);
        QCOMPARE(f.startShown.first().kind, MessageBox::Kind::Error);
        QCOMPARE(f.startShown.first().caption, QStringLiteral("Enocell"));
    }

    // Started in a folder that was removed meanwhile: no language file can
    // be read there, and the message still reads as words under the title.
    void aRemovedFolderIsSaidInWordsUnderTheTitle()
    {
        RunningProgram f;
        QVERIFY(QDir(f.dir.path()).removeRecursively());
        f.restart();
        QVERIFY(!started(f));
        QCOMPARE(f.startShown.size(), 1);
        QCOMPARE(f.startShown.first().caption, QStringLiteral("Enocell"));
        QVERIFY2(f.startMessages.first().startsWith("The "), qPrintable(f.startMessages.first()));
        QVERIFY(!f.main().windowTitle().contains('['));
    }

    void splashNamesEachStepBeforeTheWindowOpens()
    {
        PaintedSteps painted;
        RunningProgram f;
        QVERIFY(started(f));
        QCOMPARE(painted.texts, QStringList({"Checking the database…", "Making the backup copy…",
                                             "Compacting the database…", "Opening the cellar…"}));
    }

    void splashStepsInItalian()
    {
        PaintedSteps painted;
        RunningProgram f([](TempDataDir& d) {
            QFile::remove(d.file("language.ini"));
            QVERIFY(QFile::copy(d.file("italiano.lng"), d.file("language.ini")));
        });
        QVERIFY(started(f));
        QCOMPARE(painted.texts, QStringList({"Controllo del database…", "Copia di sicurezza in corso…",
                                             "Compattazione del database…", "Apertura della cantina…"}));
    }

    // Somebody else has the cellar open: no housekeeping, only the opening.
    void aLockedCellarOnlyOpens()
    {
        PaintedSteps painted;
        RunningProgram f([](TempDataDir& d) { writeFile(d.file("enocell.ldb"), ""); });
        QVERIFY(started(f));
        QCOMPARE(painted.texts, QStringList({"Opening the cellar…"}));
    }

    // A lost database beside its backup is reported, never replaced by an
    // empty one that the next start would copy over the backup.
    void aBackupWithoutItsDatabaseIsNotOfferedANewCellar()
    {
        RunningProgram f(
            [](TempDataDir& d) { QVERIFY(QFile::rename(d.databasePath(), d.file("enocell_backup.mdb"))); });
        QVERIFY(!started(f));
        QCOMPARE(f.startMessages.size(), 1);
        QVERIFY2(f.startMessages.first().contains("Could not find file"), qPrintable(f.startMessages.first()));
        QVERIFY(!QFile::exists(f.dir.databasePath()));
    }
};

ENOCELL_TEST(StartTest)
#include "StartTest.moc"
