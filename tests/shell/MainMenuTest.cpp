#include "MenuClicks.h"
#include "ShellFiles.h"
#include "TestMain.h"

#include "cards/EnocellForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>

namespace {

QStringList entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The main window on screen and active, as after the start.
void showActive(TMainForm& main)
{
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
}

// What the window system does when the window over the main window closes
// (the test platform leaves no window active instead): the activation goes
// back to the main window, through the platform, as an event.
void backToTheMainWindow(TMainForm& main)
{
    QVERIFY(!QApplication::activeModalWidget());
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
}

}

// The main window's menu used with the mouse and the keyboard, and what the
// window does when it becomes active again after a window it opened.
class MainMenuTest : public QObject {
    Q_OBJECT
private slots:
    void everyEntryOpensItsWindow_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("window");
        QTest::newRow("wine cards") << "Archivio"
                                    << ""
                                    << "frmEnocell";
        QTest::newRow("load and unload") << "Movimenti"
                                         << ""
                                         << "frmInOut";
        QTest::newRow("maintenance") << "Manutenzione1"
                                     << ""
                                     << "ManutenzioneForm";
        QTest::newRow("statistics") << "Statistiche1"
                                    << ""
                                    << "frmStatistiche";
        QTest::newRow("a printout") << "Stampe1"
                                    << "1"
                                    << "SelezioneForm";
        QTest::newRow("designer") << "Aiuto1"
                                  << "Personalizzazionestampe1"
                                  << "DesignerWindow";
        QTest::newRow("about") << "Aiuto1"
                               << "Informazioni1"
                               << "frmInfo";
        QTest::newRow("journal") << "Giornale1"
                                 << ""
                                 << "frmGiornale";
    }
    void everyEntryOpensItsWindow()
    {
        QFETCH(QString, top);
        QFETCH(QString, sub);
        QFETCH(QString, window);
        RunningProgram f;
        QVERIFY(started(f));
        showActive(f.main());
        QString opened;
        f.modal.scripts << [&](QDialog& d) {
            opened = d.objectName();
            d.reject();
        };
        if (sub.isEmpty())
            menu_clicks::click(f.main(), top);
        else if (top == QLatin1String("Stampe1"))
            menu_clicks::click(f.main(), top, f.main().findChild<QMenu*>("Stampe1")->actions().first());
        else
            menu_clicks::click(f.main(), top, sub);
        QCOMPARE(opened, window);
        QCOMPARE(f.modal.shown.size(), 1);
        QVERIFY2(f.box.shown.isEmpty(), qPrintable(f.box.texts().join('\n')));
        QVERIFY(f.main().isVisible());
    }

    // Alt and the underlined letter, then the entry's letter in its menu.
    void theKeyboardReachesTheEntries()
    {
        RunningProgram f;
        showActive(f.main());
        QStringList opened;
        for (int i = 0; i < 2; ++i)
            f.modal.scripts << [&](QDialog& d) {
                opened << d.objectName();
                QTest::keyClick(&d, Qt::Key_Escape);
            };
        QTest::keyClick(&f.main(), Qt::Key_W, Qt::AltModifier); // "&Wine cards"
        backToTheMainWindow(f.main());
        QTest::keyClick(&f.main(), Qt::Key_H, Qt::AltModifier); // "&Help"
        QMenu* help = f.main().findChild<QMenu*>("Aiuto1");
        QVERIFY(help->isVisible());
        QTest::keyClick(help, Qt::Key_A); // "&About Enocell"
        backToTheMainWindow(f.main());
        QCOMPARE(opened, QStringList({"frmEnocell", "frmInfo"}));
        QTest::keyClick(&f.main(), Qt::Key_X, Qt::AltModifier); // "E&xit"
        QVERIFY(!f.main().isVisible());
    }

    void exitClosesTheWindow()
    {
        RunningProgram f;
        showActive(f.main());
        menu_clicks::click(f.main(), "Uscita1");
        QVERIFY(!f.main().isVisible());
        QVERIFY(f.box.shown.isEmpty());
    }

    // A card stored by somebody else while the card window was open joins the
    // lookup lists when the main window is active again.
    void comingBackRebuildsTheLookupLists()
    {
        RunningProgram f([](TempDataDir& d) { addCard(d, {{"Descrizione", "Barolo"}, {"Produttore", "Conterno"}}); });
        showActive(f.main());
        const QComboBox* producers = f.program->frmEnocell->EDITProduttore;
        QCOMPARE(entries(producers), QStringList({"Conterno"}));
        f.modal.scripts << [&](QDialog& d) {
            addCard(f.dir, {{"Descrizione", "Arneis"}, {"Produttore", "Ceretto"}});
            QTest::keyClick(&d, Qt::Key_Escape);
        };
        menu_clicks::click(f.main(), "Archivio");
        QCOMPARE(entries(producers), QStringList({"Conterno"})); // not yet: the window is not active
        backToTheMainWindow(f.main());
        QCOMPARE(entries(producers), QStringList({"Ceretto", "Conterno"}));
    }
};

ENOCELL_TEST(MainMenuTest)
#include "MainMenuTest.moc"
