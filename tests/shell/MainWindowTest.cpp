#include "ShellFiles.h"
#include "TestMain.h"

#include "os/Shell.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "data/DataDirectorySetup.h"
#include "localisation/ToolkitLanguage.h"
#include "os/ApplicationTitle.h"
#include "os/FileDialogs.h"
#include "shell/HintStatusBar.h"
#include "shell/MainForm.h"
#include "shell/Pictures.h"
#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

namespace {

// Object names stay the same in every language, so comparing them fixes the order of entries apart
// from their translation, which texts() covers.
QStringList names(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << a->objectName();
    return out;
}

// The captions keep their "&" mnemonic marks, so a comparison checks the keyboard letter as well
// as the wording.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << a->text();
    return out;
}

// Searches all descendants of the window, so entries inside submenus are found too. The callers
// use the result unchecked, so the name must exist.
QAction* entry(const TMainForm& main, const char* name) { return main.findChild<QAction*>(QLatin1String(name)); }

QMenu* printMenu(const TMainForm& main) { return main.findChild<QMenu*>("Stampe1"); }

}

// The main window as the start leaves it, on the shipped English language.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void menuHasEveryEntryInOrderTranslated()
    {
        RunningProgram f;
        // QVERIFY leaves the test when it fails, so nothing below touches a main window that was
        // not made.
        QVERIFY(started(f));
        QMenuBar* bar = f.main().menuBar();
        QCOMPARE(names(bar->actions()), QStringList({"Archivio", "Movimenti", "Giornale1", "Inventario1", "Stampe1",
                                                     "Statistiche1", "Manutenzione1", "Aiuto1", "Uscita1"}));
        // The nine mnemonics W, L, J, K, P, T, M, H and X are all different; a new or reworded
        // caption has to keep them so, or Alt plus the letter becomes ambiguous.
        QCOMPARE(texts(bar->actions()), QStringList({"&Wine cards", "&Load and unload", "&Journal", "Stoc&ktake",
                                                     "&Print", "S&tatistics", "&Maintenance", "&Help", "E&xit"}));
        QMenu* help = f.main().findChild<QMenu*>("Aiuto1");
        QCOMPARE(names(help->actions()), QStringList({"Manuale1", "Sito1", "Personalizzazionestampe1", "N2",
                                                      "CambioLingua", "N1", "Informazioni1"}));
        // Separators carry object names and count as actions, so they take up positions 3 (N2) and
        // 5 (N1) in the list above.
        QVERIFY(help->actions().at(3)->isSeparator() && help->actions().at(5)->isSeparator());
        QCOMPARE(help->actions().first()->text(), QString("User &manual"));
        QCOMPARE(applicationTitle(), QString("Enocell"));
        // The start opens the cards, the journal and the settings, while the prints stay closed,
        // which the next check holds fast.
        QVERIFY(f.main().context().cards().isOpen() && f.main().context().journal().isOpen()
                && f.main().context().settings().isOpen());
        QVERIFY(!f.main().context().prints().isOpen());
        QCOMPARE(f.main().context().cardFilterMode(), data::FilterMode::None);
        // The data directory is the current directory plus a closing slash, so that a file name
        // can be appended to it directly.
        QCOMPARE(f.main().context().dataDir(), QDir::currentPath() + "/");
    }

    // Qt Test calls the function ending in _data first and then runs the test of the same name
    // once for each row; QFETCH looks a value up by its column name and type.
    void captionAndOwnerPanel_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("caption");
        // The caption is the title, " - " and the owner. With an empty owner the separator stays,
        // giving "Enocell - " with its trailing space.
        QTest::newRow("empty") << ""
                               << "Enocell - ";
        QTest::newRow("set") << "Enoteca Al Ponte"
                             << "Enocell - Enoteca Al Ponte";
    }
    void captionAndOwnerPanel()
    {
        QFETCH(QString, owner);
        QFETCH(QString, caption);
        // The owner has to be in the settings table before the program starts, since the caption
        // and the panel are compared straight after the start.
        RunningProgram f([&](TempDataDir& d) { d.exec("UPDATE Configurazione SET Utente = ?", {owner}); });
        QVERIFY(started(f));
        QCOMPARE(f.main().windowTitle(), caption);
        QCOMPARE(f.main().StatusLine->ownerPanel()->text(), owner);
    }

    // Entries in ascending Ordine, each tagged with its row's ID; a name held
    // as a token shows its value, a token without one stays as written.
    void printEntriesFollowTheCatalogue_data()
    {
        // A row packs three values in one string, split again at "|" below, so a caption used here
        // must not contain that character.
        QTest::addColumn<QStringList>("rows"); // ID|Stampa|Ordine
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("ids");
        // The rows go in with Ordine 3, 1, 2 and must come out as IDs 2, 9, 7. Neither the order
        // of insertion (7, 2, 9) nor that of the IDs (2, 7, 9) would give this result.
        QTest::newRow("ordered") << QStringList(
            {"7|[STAMPA_GIORNALE]|3", "2|Lista del sommelier|1", "9|[NON_TRADOTTO]|2"})
                                 << QStringList({"Lista del sommelier", "[NON_TRADOTTO]", "Journal extract"})
                                 << QList<int>({2, 9, 7});
        // With no rows the print menu must begin directly with the separator N3, so the part
        // compared below is empty.
        QTest::newRow("empty catalogue") << QStringList() << QStringList() << QList<int>();
    }
    void printEntriesFollowTheCatalogue()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, ids);
        RunningProgram f([&](TempDataDir& d) {
            // The shipped catalogue is cleared first, so that the menu holds just the rows of this
            // test case.
            d.exec("DELETE FROM Stampe");
            for (const QString& row : rows) {
                const QStringList p = row.split('|');
                // The same Tracciato serves all rows, because the test looks at captions and tags
                // and opens no print.
                d.exec("INSERT INTO Stampe (ID, Stampa, Ordine, Tracciato) VALUES (?, ?, ?, 'inventario.frf')",
                       {p[0].toInt(), p[1], p[2].toInt()});
            }
        });
        QVERIFY(started(f));
        // The catalogue's entries, then the wine list's own after a separator.
        QList<QAction*> entries = printMenu(f.main())->actions();
        const auto wineList = std::find_if(entries.begin(), entries.end(),
                                           [](QAction* a) { return a->objectName() == "N3"; });
        // This check has to come before the next line, which reads the entry after the separator.
        QVERIFY(wineList != entries.end());
        QCOMPARE((*(wineList + 1))->objectName(), QString("CartaVini1"));
        // Cuts the list from N3 to its end, leaving the catalogue's entries for the comparisons
        // with the expected rows.
        entries.erase(wineList, entries.end());
        QCOMPARE(texts(entries), captions);
        // The tag is the row's ID stored as the action's data; it ties an entry to its print even
        // when captions are alike or translated.
        QList<int> tags;
        for (QAction* a : entries)
            tags << a->data().toInt();
        QCOMPARE(tags, ids);
    }

    // Outer size, as the frame counts: height first, then width.
    void resizeSnapsTo600By200_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("result");
        // QSize takes the width first, so 600 is the least width and 200 the least height. The two
        // limits work independently: 300 by 500 becomes 600 by 500, and 800 by 150 becomes 800 by
        // 200.
        QTest::newRow("both too small") << QSize(300, 100) << QSize(600, 200);
        QTest::newRow("too narrow") << QSize(300, 500) << QSize(600, 500);
        QTest::newRow("too low") << QSize(800, 150) << QSize(800, 200);
        // A size above both limits must come through unchanged, which shows that the window is not
        // forced to a fixed size.
        QTest::newRow("large enough") << QSize(640, 220) << QSize(640, 220);
    }
    void resizeSnapsTo600By200()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, result);
        RunningProgram f;
        QVERIFY(started(f));
        f.main().show();
        // The window system may add the frame only when the window appears, so its thickness is
        // measured after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
        // resize() sets the inner size while the limits are checked on the outer one. With a frame
        // of 10 by 30, for instance, asking for 300 by 100 outside means resizing the inside to
        // 290 by 70.
        const QSize frame = f.main().frameGeometry().size() - f.main().size();
        f.main().resize(asked - frame);
        // The window may reach its final size some events later, so the comparison is repeated
        // until it holds or times out.
        QTRY_COMPARE(f.main().frameGeometry().size(), result);
    }

    void manualAndVendorSiteAreHandedToTheDesktop()
    {
        RunningProgram f;
        RecordingShell shell;
        Shell::install(&shell);
        entry(f.main(), "Manuale1")->trigger();
        entry(f.main(), "Sito1")->trigger();
        // The menu actions can be triggered on a hidden window; the window is shown for the
        // simulated click on the banner.
        f.main().show();
        QTest::mouseClick(f.main().vendorBanner, Qt::LeftButton, {}, QPoint(20, 10));
        Shell::install(nullptr);
        // The vendor's address is expected twice: once from the menu entry and once from the click
        // on the banner.
        QCOMPARE(shell.opened, QStringList({f.dir.dataDir() + "manual.html", ENOCELL_VENDOR_URL, ENOCELL_VENDOR_URL}));
        QVERIFY(f.box.shown.isEmpty());
    }

    // What the desktop cannot open is named in a message, not passed over.
    void aManualOrAddressThatCannotOpenIsNamed()
    {
        RunningProgram f;
        RecordingShell shell;
        shell.refused = {f.dir.dataDir() + "manual.html", ENOCELL_VENDOR_URL};
        Shell::install(&shell);
        entry(f.main(), "Manuale1")->trigger();
        entry(f.main(), "Sito1")->trigger();
        Shell::install(nullptr);
        QCOMPARE(f.box.texts(), QStringList({"The desktop has no program to open " + f.dir.dataDir() + "manual.html.",
                                             "The desktop has no program to open " ENOCELL_VENDOR_URL "."}));
        // The desktop's own shell names a file that is not there.
        try {
            Shell().open(f.dir.file("gone.html"));
            QFAIL("a missing file opened");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), f.dir.file("gone.html") + " cannot be found, so it cannot be opened");
        }
    }

    // An empty value is the file's own: no shipped text takes its place.
    void manualWithoutItsValueTriesTheToken()
    {
        RunningProgram f(
            [](TempDataDir& d) { writeFile(d.file("language.ini"), "[TITOLO]=Enocell\r\n[MANUALE]=\r\n"); });
        RecordingShell shell;
        Shell::install(&shell);
        entry(f.main(), "Manuale1")->trigger();
        Shell::install(nullptr);
        // Without a value the token itself serves as the file name, so the path handed over is the
        // data directory followed by "[MANUALE]".
        QCOMPARE(shell.opened, QStringList({f.dir.dataDir() + "[MANUALE]"}));
    }

    void manualNamedInCapitalsIsFound()
    {
        // On a file system that tells capitals apart, the configured name no longer matches
        // exactly. The path expected below has the spelling found on disk, not the configured one.
        RunningProgram f([](TempDataDir& d) { QVERIFY(QFile::rename(d.file("manual.html"), d.file("MANUAL.HTML"))); });
        RecordingShell shell;
        Shell::install(&shell);
        entry(f.main(), "Manuale1")->trigger();
        Shell::install(nullptr);
        QCOMPARE(shell.opened, QStringList({f.dir.dataDir() + "MANUAL.HTML"}));
    }

    // A data directory made before the journal and the statistics existed:
    // its Italian file lacks their menu texts, which come from the shipped
    // Italian file; the file itself is left as it was.
    void oldLanguageFileShowsTheNewMenusInItsLanguage()
    {
        // Declared before the program and captured by reference, because the bytes written before
        // the start are compared with the file afterwards.
        QByteArray old;
        RunningProgram f([&old](TempDataDir& d) {
            QFile italian(d.file("italiano.lng"));
            QVERIFY(italian.open(QIODevice::ReadOnly));
            for (const QByteArray& line : italian.readAll().split('\n'))
                if (!line.startsWith("[MENU_GIORNALE]") && !line.startsWith("[MENU_STATISTICHE]"))
                    old += line + '\n';
            // Splitting at line ends and adding one to each piece leaves one too many: "a\nb\n"
            // gives "a", "b" and "", which join to "a\nb\n\n". Dropping the last byte restores the
            // original ending.
            old.chop(1);
            writeFile(d.file("language.ini"), old);
        });
        QVERIFY(started(f));
        // The first two captions come from the shipped Italian file, the third from the old file
        // itself; all three have to be in the same language.
        QCOMPARE(entry(f.main(), "Giornale1")->text(), QString("&Giornale"));
        QCOMPARE(entry(f.main(), "Statistiche1")->text(), QString("Stat&istiche"));
        QCOMPARE(entry(f.main(), "Archivio")->text(), QString("&Schede vini"));
        // Equal digests show that the missing texts were filled in memory and not written back to
        // the user's file.
        QCOMPARE(fileDigest(f.dir.file("language.ini")), QCryptographicHash::hash(old, QCryptographicHash::Sha256));
        // Its language code too: the file dialogs speak Italian.
        if (QFile::exists(toolkitTranslationsFolder() + "/qtbase_it.qm"))
            QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Cerca in:"));
        // Toolkit translations belong to the application object, which outlives this test, so an
        // empty table is handed over for the tests that follow.
        useToolkitLanguage(TranslationTable(), toolkitTranslationsFolder());
    }

    // The language file is not needed to work: its failure is shown and the
    // program carries on, its texts raw tokens, its tables open.
    void missingLanguageFileLeavesRawTokens()
    {
        RunningProgram f([](TempDataDir& d) {
            QVERIFY(QFile::remove(d.file("language.ini")));
            d.exec("UPDATE Configurazione SET Utente = 'Mario'");
        });
        // The start must count as successful although the language file is gone; the failure
        // appears among the start messages instead.
        QVERIFY(started(f));
        QCOMPARE(f.startMessages, QStringList({"Cannot open file language.ini."}));
        // The caption is put together as usual, with the raw token in the place of the title.
        QCOMPARE(f.main().windowTitle(), QString("[TITOLO] - Mario"));
        QCOMPARE(entry(f.main(), "Archivio")->text(), QString("[MENU_SCHEDE]"));
        QVERIFY(f.main().context().cards().isOpen() && f.main().context().journal().isOpen());
        // The start must not create a replacement for the missing file.
        QVERIFY(!QFile::exists(f.dir.file("language.ini")));
    }

    void languageChangeUsesTheDataDirectory()
    {
        RunningProgram f;
        ScriptedFileDialogs dialogs;
        FileDialogs::install(&dialogs);
        dialogs.answers = {f.dir.file("italiano.lng")};
        f.box.choices = {1}; // later
        entry(f.main(), "CambioLingua")->trigger();
        FileDialogs::install(nullptr);
        // The dialog opens in the shipped language folder, while the scripted answer picks a file
        // from the data directory; a choice from elsewhere has to work too.
        QCOMPARE(dialogs.lastDir, DataDirectorySetup::shippedDataDirectory() + "/lang");
        // The new texts are in use at once, even though the restart was put off.
        QCOMPARE(f.main().context().traduci("[MENU_SCHEDE]"), QString("&Schede vini"));
        // The chosen file replaces language.ini byte for byte. An empty restart directory, checked
        // next, means that no restart was asked for.
        QCOMPARE(fileDigest(f.dir.file("language.ini")), fileDigest(f.dir.file("italiano.lng")));
        QVERIFY(f.program->restartDirectory().isEmpty());
    }

    // Restart now: the window closes and the program is to start again in
    // the same data directory.
    void languageChangeRestartsInTheSameDataDirectory()
    {
        RunningProgram f;
        // Shown first, so that the window being invisible at the end proves that it was closed.
        f.main().show();
        ScriptedFileDialogs dialogs;
        FileDialogs::install(&dialogs);
        dialogs.answers = {f.dir.file("italiano.lng")};
        f.box.choices = {0};
        entry(f.main(), "CambioLingua")->trigger();
        FileDialogs::install(nullptr);
        QCOMPARE(f.program->restartDirectory(), f.dir.dataDir());
        QVERIFY(!f.main().isVisible());
    }

    // The first panel follows the hint of the control under the mouse, in
    // any window; leaving a control for its container shows the container's.
    void hintPanelFollowsTheMouse()
    {
        RunningProgram f;
        QVERIFY(started(f));
        // A separate top-level window, not a child of the main window, so the hints must be picked
        // up across the whole application.
        QWidget other;
        other.setToolTip("Container hint");
        auto* button = new QToolButton(&other);
        button->setToolTip("Button hint");
        // The events are sent by hand and handled before sendEvent returns, so the panel can be
        // read right after each one without a real pointer.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QLabel* panel = f.main().StatusLine->hintPanel();
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(panel->text(), QString("Button hint"));
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(panel->text(), QString("Container hint"));
        // Entering the banner must empty the panel; the container's hint may not linger there.
        QCoreApplication::sendEvent(f.main().vendorBanner, &enter);
        QCOMPARE(panel->text(), QString());
    }

    // A hint goes with the control that set it: when it is hidden, and when
    // its window closes with the pointer still over it.
    void aHintGoesWithItsControlAndItsWindow()
    {
        RunningProgram f;
        QVERIFY(started(f));
        QLabel* panel = f.main().StatusLine->hintPanel();
        QEvent enter(QEvent::Enter);
        // The script runs while ArchivioClick below shows the cards window modally, so the locals
        // captured by reference are still alive. A failed comparison inside it leaves the script,
        // not the test function.
        f.modal.scripts << [&](QDialog& cards) {
            QWidget* newCard = cards.findChild<QWidget*>("btnNew");
            QCoreApplication::sendEvent(newCard, &enter);
            // The hint ends with the platform's own shortcut for New, "(Ctrl+N)" on many systems,
            // so the expected text is computed and not written out.
            QCOMPARE(panel->text(), f.main().context().traduci("[HINT_NUOVO]") + " ("
                                        + QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText) + ")");
            QWidget* search = cards.findChild<QWidget*>("SpeedButton2");
            QCoreApplication::sendEvent(search, &enter);
            QCOMPARE(panel->text(), f.main().context().traduci("[HINT_CERCA]"));
            // No Leave event is sent here: hiding the control must be enough to clear its hint.
            search->hide();
            QCOMPARE(panel->text(), QString());
            search->show();
            // Puts a hint back on the panel before the window closes; without it the final check
            // would pass on a panel that was already empty.
            QCoreApplication::sendEvent(newCard, &enter);
            cards.close();
        };
        f.main().ArchivioClick();
        QCOMPARE(panel->text(), QString());
    }

    void picturesAreThere()
    {
        // Qt gives a null picture when an image cannot be loaded and raises no error, so the size
        // and null checks are what reveals a missing one.
        QCOMPARE(pictures::banner().size(), QSize(700, 41));
        QVERIFY(!pictures::background().isNull());
        QVERIFY(!pictures::programIcon().isNull());
    }

    // Closing ends the run without a question; the lock file goes with the
    // connection, and the window's placement is kept.
    void closeEndsWithoutAQuestion()
    {
        RunningProgram f;
        QVERIFY(started(f));
        f.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.main()));
        entry(f.main(), "Uscita1")->trigger();
        QVERIFY(!f.main().isVisible());
        QVERIFY(f.box.shown.isEmpty());
        // The connection ends when the program object is destroyed, so the lock file and the saved
        // placement are examined after this step.
        f.program.reset();
        QVERIFY(!QFile::exists(f.dir.file("enocell.ldb")));
        QVERIFY(QSettings(f.dir.file("form.ini"), QSettings::IniFormat).contains("MAIN/NormPos"));
    }
};
ENOCELL_TEST(MainWindowTest)

// The general error display: the failure's message with a full stop added
// when its last character sorts after ".", the application title as caption;
// the silent abort shows nothing.
class ErrorDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The last character is compared with ".", code 0x2E. Letters, digits such as "5" (0x35)
        // and "/" (0x2F) lie above it and get a full stop; "'" (0x27) and ")" (0x29) lie below and
        // do not.
        QTest::newRow("letter") << "Cannot open file x"
                                << "Cannot open file x.";
        QTest::newRow("digit") << "error 5"
                               << "error 5.";
        // "à" is U+00E0, well above ".", so an accented ending is treated like any other letter.
        QTest::newRow("accented letter") << QString::fromUtf8("già") << QString::fromUtf8("già.");
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("quote sorts before") << "file 'a.mdb'"
                                            << "file 'a.mdb'";
        QTest::newRow("bracket sorts before") << "(damaged)"
                                              << "(damaged)";
        QTest::newRow("slash sorts after") << "folder /tmp/"
                                           << "folder /tmp/.";
        // An empty message has no last character to compare: nothing is added, but the box is
        // still shown.
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ScriptedMessageBox box;
        MessageBox::install(&box);
        // No program is started here, so the title that the box uses as its caption has to be set
        // by the test.
        setApplicationTitle("Enocell");
        guard::run([&] { throw AppError(message); });
        // Abort must end inside the guard without a box, so the count below stays at the one left
        // by the AppError.
        guard::run([] { throw Abort(); });
        MessageBox::install(nullptr);
        // Checked before first() is used, which needs a list that is not empty.
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(box.shown.first().kind, MessageBox::Kind::Error);
        QCOMPARE(box.shown.first().caption, QString("Enocell"));
        QCOMPARE(box.shown.first().text, shown);
    }
};
ENOCELL_TEST(ErrorDisplayTest)

#include "MainWindowTest.moc"
