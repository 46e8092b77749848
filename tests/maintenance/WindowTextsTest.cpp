/*
 * Starts the program in one of two languages, opens the maintenance window and collects its texts
 * and its Tab order. The data rows pair a language file with the six texts expected from it, in
 * the order the script gathers them. The script only records into two lists that outlive the
 * dialog; the comparisons follow after the window has gone.
 */
#include "RunningProgram.h"
#include "TestMain.h"

#include "maintenance/ManutenzioneForm.h"
#include "widgets/DateEdit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// What the maintenance window shows, in each shipped language, and the order
// in which Tab walks it.
class WindowTextsTest : public QObject {
    Q_OBJECT

private slots:
    void showsItsTextsInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << "english.lng" << QStringList{"Maintenance",  " Purge the movement journal ",
                                                                 "Purge",        " Settings ",
                                                                 "Owner's name", "Markup factor"};
        QTest::newRow("Italian") << "italiano.lng" << QStringList{"Manutenzione", " Pulizia del giornale movimenti ",
                                                                  "Cancella",     " Impostazioni ",
                                                                  "Intestatario", "Ricarico"};
    }
    void showsItsTextsInTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        RunningProgram run([&](TempDataDir& dir) {
            // QFile::copy refuses to overwrite an existing file, so the old language.ini has to go
            // first. This runs on the data directory before the program reads it.
            QFile::remove(dir.path() + "/language.ini");
            QVERIFY(QFile::copy(dir.path() + "/" + language, dir.path() + "/language.ini"));
        });
        QStringList shown, order;
        run.modal.scripts << [&](QDialog& dialog) {
            auto& form = static_cast<TManutenzioneForm&>(dialog);
            shown << form.windowTitle() << form.findChild<QGroupBox*>("GroupBox2")->title() << form.btnPulizia->text()
                  << form.findChild<QGroupBox*>("GroupBox1")->title() << form.findChild<QLabel*>("Label1")->text()
                  << form.findChild<QLabel*>("Label4")->text();
            form.activateWindow();
            form.purgeDateEdit->setFocus();
            // The name is recorded before Tab is pressed, so four rounds give the starting date
            // edit and the three controls after it; where the fourth Tab lands is not checked.
            for (int i = 0; i < 4; ++i) {
                order << QApplication::focusWidget()->objectName();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        };
        run.main().findChild<QAction*>("Manutenzione1")->trigger();
        QCOMPARE(shown, texts);
        // The parentheses keep the commas inside the braces from being taken as separate macro
        // arguments.
        QCOMPARE(order, (QStringList{"DateEdit1", "btnPulizia", "DBEdit1", "DBEdit3"}));
    }
};

ENOCELL_TEST(WindowTextsTest)
#include "WindowTextsTest.moc"
