/*
 * Checks what a code keyed into the card window's search box leads to, and what confirming a card
 * does when a bottle code ends in the wrong digit. Each test builds its own CardWindow seeded by
 * cellar and drives it inside the script given to open; the database is read after open has
 * returned. keyIn plays both the scanner and the person: what tells them apart is how far it moves
 * the program's clock between keys.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include <QApplication>

namespace {

void cellar(TempDataDir& dir)
{
    // SOA is also the start of SOA-22, so a search for it keeps both cards and the test can tell
    // which one comes first.
    addCard(dir, {{"Codice", "SOA-22"}, {"Descrizione", "Soave Classico"}});
    addCard(dir, {{"Codice", "SOA"}, {"Descrizione", "Soave"}});
    addCard(dir, {{"Codice", "8001234567897"}, {"Descrizione", "Barolo"}});
}

// Into the focused box, a key every `msPerKey` by the program's clock, then
// Enter: at 10 ms a key a scanner's, at 200 a person's.
void keyIn(FixedClock& clock, const QString& code, int msPerKey)
{
    // No real time passes: with 13 digits, Enter comes after 140 ms at 10 ms a key and after 2800
    // ms at 200. The caller must set the focus first, since the keys go to whichever widget has
    // it.
    for (const QChar c : code) {
        clock.advanceMs(msPerKey);
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    clock.advanceMs(msPerKey);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

}

// A card's code in the card window's search, typed or scanned: that card
// first; a bottle's code that no card has offers a new card; a bottle's
// code with a wrong check digit is stored, with a warning.
class CodeSearchTest : public QObject {
    Q_OBJECT

private slots:
    void aCodeFindsItsCardFirst()
    {
        CardWindow w(cellar);
        w.open([&](TfrmEnocell&) {
            w.find("ricerca")->setFocus();
            keyIn(w.run.clock, "SOA", 200);
            QCOMPARE(w.cards().recordCount(), 2);
            QCOMPARE(w.text("EditDESCRIZION"), QString("Soave"));
            // Emptied first, because keyIn does not select or delete what the box holds.
            w.type("ricerca", "");
            w.find("ricerca")->setFocus();
            keyIn(w.run.clock, "8001234567897", 10);
            QCOMPARE(w.text("ricerca"), QString("8001234567897"));
            QCOMPARE(w.text("EditDESCRIZION"), QString("Barolo"));
        });
        QVERIFY(w.run.box.shown.isEmpty());
    }

    void anUnknownBottleOffersANewCard_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("offered");
        // Pace alone is enough for the scanned rows, so CASSA-7 is offered too. Typed codes go by
        // their form: 96385074 is a valid EAN-8, Lugana is just a word.
        QTest::newRow("scanned") << true << "4006381333931" << true;
        QTest::newRow("scanned, any code") << true << "CASSA-7" << true;
        QTest::newRow("typed like a bottle's") << false << "96385074" << true;
        QTest::newRow("typed word") << false << "Lugana" << false;
    }
    void anUnknownBottleOffersANewCard()
    {
        QFETCH(bool, scanned);
        QFETCH(QString, code);
        QFETCH(bool, offered);
        CardWindow w(cellar);
        w.run.box.answers = {true};
        w.open([&](TfrmEnocell&) {
            w.find("ricerca")->setFocus();
            keyIn(w.run.clock, code, scanned ? 10 : 200);
            // A failed check returns from the script only; open still closes the window and the
            // checks after it still run.
            QVERIFY2(w.run.box.shown.size() == (offered ? 1 : 0),
                     qPrintable(w.run.box.shown.isEmpty() ? QString() : w.run.box.shown.first().text));
            if (!offered)
                return;
            QVERIFY(w.find("btnConferma")->isVisible());
            QCOMPARE(w.text("EditCODICE"), code);
            // The code is already filled in, so the focus waits on the next thing to type.
            QCOMPARE(QApplication::focusWidget(), w.find("EditDESCRIZION"));
            QTest::keyClicks(w.find("EditDESCRIZION"), "Riesling");
            w.click("btnConferma");
        });
        QCOMPARE(w.stored("SELECT count(*) FROM Schede WHERE Codice = ? AND Descrizione = 'Riesling'", {code}).toInt(),
                 offered ? 1 : 0);
    }

    void aMistypedBottleCodeIsStoredWithAWarning_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("warned");
        // Weights 1 and 3 alternate over the first twelve digits: 28 + 3 × 25 = 103, and 7 more
        // reach 110, so the last digit would be 7.
        QTest::newRow("EAN-13, wrong last digit") << "8001234567890" << true;
        // With eight digits the weights start at 3: 3 × 24 + 14 = 86, and 4 more reach 90.
        QTest::newRow("EAN-8, wrong last digit") << "96385075" << true;
        QTest::newRow("UPC-A, right") << "036000291452" << false;
        QTest::newRow("the cellar's own code") << "BAR-1234" << false;
    }
    void aMistypedBottleCodeIsStoredWithAWarning()
    {
        QFETCH(QString, code);
        QFETCH(bool, warned);
        CardWindow w(cellar);
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            w.type("EditCODICE", code);
            w.type("EditDESCRIZION", "Lugana");
            w.click("btnConferma");
            QVERIFY(!w.find("btnConferma")->isVisible());
            // Stored; the same code confirmed again is not warned of twice.
            w.click("btnModify");
            // Only the note changes, so the second Confirm meets the same code; the single message
            // expected below covers both.
            w.type("EditNOTE", "scaffale 2");
            w.click("btnConferma");
        });
        QCOMPARE(w.stored("SELECT count(*) FROM Schede WHERE Codice = ?", {code}).toInt(), 1);
        QCOMPARE(w.run.box.shown.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(w.run.box.shown.first().kind, MessageBox::Kind::Warning);
            QVERIFY(w.run.box.shown.first().text.contains(code));
            QVERIFY(w.run.box.shown.first().text.contains(code.size() == 13 ? "it would be 7" : "it would be 4"));
        }
    }
};
ENOCELL_TEST(CodeSearchTest)
#include "CodeSearchTest.moc"
