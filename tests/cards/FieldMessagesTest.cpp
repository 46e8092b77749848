/*
 * Checks what the card window tells the user, once per language. Each test copies one of the
 * shipped language files over language.ini before the window opens, so the texts come from that
 * file. One test pastes bad numbers and reads the recorded errors. The other swaps the recording
 * message box for the real one, reads its buttons and answers No. Both then query the database to
 * see that the card is unchanged.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

// A value a field cannot take is refused with a message in the user's
// language that names the field as the window shows it.
class FieldMessagesTest : public QObject {
    Q_OBJECT
private slots:
    void aNonNumberNamesTheFieldByItsCaption_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English, purchase price") << "english.lng" << QByteArray("EditPrezzoAcq") << "44abc"
                                                 << "'44abc' is not a valid number for Purchase price.";
        QTest::newRow("Italian, purchase price") << "italiano.lng" << QByteArray("EditPrezzoAcq") << "44abc"
                                                 << "'44abc' non è un numero valido per Prezzo d'acquisto.";
        QTest::newRow("Italian, reorder level") << "italiano.lng" << QByteArray("EditScorta") << "6 bt"
                                                << "'6 bt' non è un numero valido per Scorta minima.";
    }
    void aNonNumberNamesTheFieldByItsCaption()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, box);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The seeded 20.0 and 3 are the values the final queries look for, so a refused text that
        // got through would show up as a changed number.
        CardWindow w([&](TempDataDir& dir) {
            // QFile::copy does not overwrite an existing file, so the old language.ini has to go
            // first.
            QFile::remove(dir.file("language.ini"));
            QVERIFY(QFile::copy(dir.file(language), dir.file("language.ini")));
            addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Prezzo_Acq", 20.0}, {"Scorta", 3}});
        });
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            // Pasted: typed, the letters would not have been taken.
            QApplication::clipboard()->setText(text);
            w.type(box.constData(), QString());
            QTest::keyClick(w.find(box.constData()), Qt::Key_V, Qt::ControlModifier);
            // Leaving the box with Tab brings the refusal. The list compared next must hold
            // exactly one message, so a repeated one fails too.
            QTest::keyClick(w.find(box.constData()), Qt::Key_Tab);
            QCOMPARE(w.errors(), QStringList{expected});
            w.click("btnConferma");
        });
        QCOMPARE(w.stored("SELECT Prezzo_Acq FROM Schede").toDouble(), 20.0);
        QCOMPARE(w.stored("SELECT Scorta FROM Schede").toInt(), 3);
    }

    // The real box, as the delete guard asks it: its buttons in the language in use.
    void questionsAnswerYesOrNoInTheLanguageInUse_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("English") << "english.lng" << QStringList{"&Yes", "&No"};
        QTest::newRow("Italian") << "italiano.lng" << QStringList{QString::fromUtf8("&Sì"), "&No"};
    }
    void questionsAnswerYesOrNoInTheLanguageInUse()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, buttons);
        CardWindow w([&](TempDataDir& dir) {
            QFile::remove(dir.file("language.ini"));
            QVERIFY(QFile::copy(dir.file(language), dir.file("language.ini")));
            addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Quantita", 0}});
        });
        QStringList shown;
        w.open([&](TfrmEnocell&) {
            MessageBox::install(nullptr);
            // Queued before the click because the modal box blocks inside click(). Its own event
            // loop runs this lambda while the box is open.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                QAbstractButton* no = nullptr;
                for (QAbstractButton* b : box->buttons()) {
                    shown << b->text();
                    // The No button is found by its role, since its text depends on the language.
                    if (box->buttonRole(b) == QMessageBox::NoRole)
                        no = b;
                }
                QVERIFY(no);
                QTest::mouseClick(no, Qt::LeftButton);
            });
            w.click("btnDelete");
            // Puts the recording box back before the window closes, so later messages are again
            // recorded instead of blocking the run.
            MessageBox::install(&w.run.box);
        });
        QCOMPARE(shown, buttons);
        QCOMPARE(w.cardCount(), 1); // No keeps the card
    }
};

ENOCELL_TEST(FieldMessagesTest)
#include "FieldMessagesTest.moc"
