/*
 * Types text that is no number into a numeric box of the card window, then checks both the message
 * shown and what the database holds after a confirm. Each data row pairs a language file with a
 * box, a text and the full message expected. The language file is put in place while the data
 * directory is prepared, before the window opens. The card's starting values, 20.0 and 3, return
 * in the final checks and must change with them.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include <QFile>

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
        CardWindow w([&](TempDataDir& dir) {
            // QFile::copy does not overwrite, so it would fail while an old language.ini is there.
            QFile::remove(dir.file("language.ini"));
            QVERIFY(QFile::copy(dir.file(language), dir.file("language.ini")));
            addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Prezzo_Acq", 20.0}, {"Scorta", 3}});
        });
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            w.type(box.constData(), text);
            QTest::keyClick(w.find(box.constData()), Qt::Key_Tab);
            QCOMPARE(w.errors(), QStringList{expected});
            w.click("btnConferma");
        });
        // Both columns are read whichever box was typed in: '44abc' must not leave 44 behind, nor
        // '6 bt' a 6.
        QCOMPARE(w.stored("SELECT Prezzo_Acq FROM Schede").toDouble(), 20.0);
        QCOMPARE(w.stored("SELECT Scorta FROM Schede").toInt(), 3);
    }
};

ENOCELL_TEST(FieldMessagesTest)
#include "FieldMessagesTest.moc"
