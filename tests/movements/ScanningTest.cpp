#include "MovementSession.h"
#include "TestMain.h"

#include "cards/EnocellForm.h"
#include "movements/InOutForm.h"
#include "widgets/CurrencyEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

void cellar(TempDataDir& dir)
{
    addCard(dir, {{"Codice", "8001234567897"},
                  {"Descrizione", "Barolo Cannubi"},
                  {"Quantita", 5},
                  {"Prezzo_Acq", 20},
                  {"Prezzo_Ven", 45}});
    // A code inside another card's code: the whole one is chosen first.
    addCard(dir, {{"Codice", "SOA"}, {"Descrizione", "Soave"}, {"Quantita", 2}, {"Prezzo_Acq", 5}});
    addCard(dir, {{"Codice", "SOA-22"}, {"Descrizione", "Soave Classico"}, {"Quantita", 4}, {"Prezzo_Acq", 6}});
}

// What a keyboard-wedge scanner does: the code into whatever has the focus,
// a key every `msPerKey` by the program's clock, then Enter.
void scan(FixedClock& clock, const QString& code, int msPerKey = 10)
{
    for (const QChar c : code) {
        clock.advanceMs(msPerKey);
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    clock.advanceMs(msPerKey);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

double quantity(TfrmInOut& w) { return w.Quant->value(); }

}

// A bottle scanned in the load and unload window: its card chosen, one
// bottle ready to record, the same bottle again one more; an unknown bottle
// offers a new card.
class ScanningTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit ScanningTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void aScanChoosesTheCardAndCountsTheBottles()
    {
        MovementSession s(cellar, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            w.ckdescrizione->setFocus();
            scan(s.clock, "8001234567897");
            QCOMPARE(w.ckdescrizione->text(), QString("8001234567897"));
            QCOMPARE(w.PrAcq->value(), 20.0);
            QCOMPARE(quantity(w), 1.0);
            QCOMPARE(QApplication::focusWidget(), w.Quant);
            QVERIFY(w.loadButton->isEnabled());
            // The same bottle twice more: the scanner types into the quantity.
            scan(s.clock, "8001234567897");
            scan(s.clock, "8001234567897");
            QCOMPARE(quantity(w), 3.0);
            QCOMPARE(w.Quant->text(), QString("3"));
            QTest::keyClick(w.Quant, Qt::Key_Tab); // on to the load button
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QVERIFY(s.errors().isEmpty());
        QCOMPARE(s.journalRows(), 1);
        QCOMPARE(s.journal("Quantita").toDouble(), 3.0);
        QCOMPARE(s.journal("Codice").toString(), QString("8001234567897"));
        QCOMPARE(s.card(1, "Quantita").toDouble(), 8.0);
    }

    // A person typing a code and Enter is no scanner, but the code still
    // chooses its own card before the ones that contain it; a person's
    // Enter in the quantity changes nothing.
    void aTypedCodeChoosesItsCardBeforeOthers()
    {
        MovementSession s(cellar, {}, m_onServer);
        s.openWindow([&](TfrmInOut& w) {
            w.ckdescrizione->setFocus();
            scan(s.clock, "SOA", 250);
            QCOMPARE(w.PrAcq->value(), 5.0);
            QCOMPARE(QApplication::focusWidget(), w.Quant);
            QCOMPARE(quantity(w), 1.0);
            s.clock.advanceMs(400);
            QTest::keyClicks(w.Quant, "2");
            QTest::keyClick(w.Quant, Qt::Key_Return);
            QCOMPARE(quantity(w), 2.0);
            QVERIFY(s.box.shown.isEmpty());
            QTest::mouseClick(w.unloadButton, Qt::LeftButton);
        });
        QCOMPARE(s.journalRows(), 1);
        QCOMPARE(s.journal("Codice").toString(), QString("SOA"));
        QCOMPARE(s.journal("Quantita").toDouble(), -2.0);
        QCOMPARE(s.card(2, "Quantita").toDouble(), 0.0);
    }

    void anUnknownCodeOffersANewCard_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void anUnknownCodeOffersANewCard()
    {
        QFETCH(bool, answer);
        MovementSession s(cellar, {}, m_onServer);
        s.box.answers = {answer};
        bool cardWindowShown = false;
        s.openWindow([&](TfrmInOut& w) {
            s.modal.scripts << [&](QDialog& shown) {
                auto& cards = static_cast<TfrmEnocell&>(shown);
                cardWindowShown = true;
                auto* code = cards.findChild<QLineEdit*>("EditCODICE");
                QCOMPARE(code->text(), QString("4006381333931"));
                auto* name = cards.findChild<QLineEdit*>("EditDESCRIZION");
                QCOMPARE(QApplication::focusWidget(), name);
                QTest::keyClicks(name, "Riesling Kabinett");
                QTest::mouseClick(cards.findChild<QPushButton*>("btnConferma"), Qt::LeftButton);
                cards.close();
            };
            w.ckdescrizione->setFocus();
            scan(s.clock, "4006381333931");
            QCOMPARE(s.box.shown.size(), 1);
            QVERIFY(s.box.shown.first().text.contains("4006381333931"));
            QCOMPARE(cardWindowShown, answer);
            if (answer) {
                // Back in the load window, on the new card, one bottle ready.
                QCOMPARE(w.focusWidget(), w.Quant);
                QCOMPARE(quantity(w), 1.0);
                QVERIFY(w.loadButton->isEnabled());
                QTest::mouseClick(w.loadButton, Qt::LeftButton);
            } else {
                QVERIFY(!w.loadButton->isEnabled());
            }
        });
        QVERIFY(s.errors().isEmpty());
        QCOMPARE(s.dir.scalar("SELECT count(*) FROM \"Schede\" WHERE \"Codice\" = '4006381333931'").toInt(),
                 answer ? 1 : 0);
        QCOMPARE(s.journalRows(), answer ? 1 : 0);
    }
};
ENOCELL_TEST_ON_BOTH_ENGINES(ScanningTest)
#include "ScanningTest.moc"
