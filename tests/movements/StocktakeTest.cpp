#include "MovementSession.h"
#include "StockJournal.h"
#include "TestMain.h"

#include "data/DataDirectorySetup.h"
#include "db/DateValue.h"
#include "movements/InOutForm.h"
#include "movements/InventarioForm.h"
#include "movements/StocktakeModel.h"
#include "widgets/CurrencyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

void demoCellar(TempDataDir& dir)
{
    QFile::remove(dir.databasePath());
    DataDirectorySetup().createDatabase(dir.databasePath(), true);
}

void openStocktake(MovementSession& s, const std::function<void(TfrmInventario&)>& script)
{
    s.modal.scripts << [script](QDialog& shown) {
        script(static_cast<TfrmInventario&>(shown));
        if (shown.isVisible())
            shown.close();
    };
    s.main().Inventario1Click();
}

int rowOfCode(TfrmInventario& w, const QString& code)
{
    const auto& cards = w.model()->cards();
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].code == code)
            return int(i);
    return -1;
}

// Types a count into the list as a person does: the row chosen, the
// number typed over the counted cell, Enter.
void typeCount(TfrmInventario& w, const QString& code, const QString& count)
{
    const int row = rowOfCode(w, code);
    QVERIFY2(row >= 0, qPrintable(code));
    w.gridConteggio->setFocus();
    w.gridConteggio->setCurrentIndex(w.model()->index(row, StocktakeModel::Counted));
    QTest::keyClick(w.gridConteggio, count.at(0).toLatin1());
    if (count.size() > 1)
        QTest::keyClicks(QApplication::focusWidget(), count.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the list takes what was typed once the key is handled
}

void scan(FixedClock& clock, const QString& code)
{
    for (const QChar c : code) {
        clock.advanceMs(8);
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    clock.advanceMs(8);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

double stockOf(const MovementSession& s, const QString& code)
{
    return s.dir.scalar("SELECT \"Quantita\" FROM \"Schede\" WHERE \"Codice\" = ?", {code}).toDouble();
}

}

// A stocktake of the demo cellar: counts typed and scanned, the count kept
// across a restart, a card sold while the count is open, the differences
// posted as corrections dated the count's day; afterwards every card's
// stock equals its journal.
class StocktakeTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit StocktakeTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void aCountOfTheDemoCellarPostsItsDifferences()
    {
        MovementSession s(demoCellar, {}, m_onServer);
        QVERIFY(cardsOffTheirJournal(s.dir).isEmpty());
        const int journalBefore = s.journalRows();
        // The shelves A0: five differences, one card not counted.
        const QStringList codes{"BAR-16", "BAR-18", "BRB-20", "BAR-ALB", "DOL-22", "MAG-16"};
        QMap<QString, double> stock;
        for (const QString& code : codes)
            stock[code] = stockOf(s, code);

        openStocktake(s, [&](TfrmInventario& w) {
            QVERIFY(!w.btnRegistra->isEnabled());
            w.editPosizione->setFocus();
            QTest::keyClicks(w.editPosizione, "a0");
            QTest::mouseClick(w.btnInizia, Qt::LeftButton);
            QVERIFY(w.btnRegistra->isEnabled());
            QCOMPARE(w.model()->rowCount(), 6); // A01 to A06, in their order
            QCOMPARE(w.model()->cards().front().position, QString("A01"));
            typeCount(w, "BAR-16", QString::number(stock["BAR-16"] - 1));
            typeCount(w, "BAR-18", QString::number(stock["BAR-18"] + 2));
            typeCount(w, "BAR-ALB", "0");
            // Three bottles scanned one by one, and one no card has.
            w.editScansione->setFocus();
            for (int i = 0; i < 3; ++i)
                scan(s.clock, "DOL-22");
            scan(s.clock, "ZZZ-99");
            QCOMPARE(w.model()->cards().at(size_t(rowOfCode(w, "DOL-22"))).counted, std::optional<double>(3));
            QVERIFY(!w.lblNonTrovati->isHidden());
            QVERIFY(w.lblNonTrovati->text().contains("ZZZ-99 (1)"));
            // A count that is no number is refused and leaves the count alone.
            typeCount(w, "MAG-16", "x");
            QCOMPARE(s.box.shown.size(), 1);
            QVERIFY(!w.model()->cards().at(size_t(rowOfCode(w, "MAG-16"))).counted);
            typeCount(w, "MAG-16", QString::number(stock["MAG-16"] - 1));
        });
        // The count is in the cellar: a new start finds it as it was.
        s.restart();
        // Two bottles of a counted wine sold while the count is open.
        s.openWindow([&](TfrmInOut& w) {
            w.ckdescrizione->setFocus();
            QTest::keyClicks(w.ckdescrizione, "BAR-18");
            QTest::keyClick(w.ckdescrizione, Qt::Key_Return);
            w.Quant->setText("2");
            QTest::mouseClick(w.unloadButton, Qt::LeftButton);
        });
        QCOMPARE(stockOf(s, "BAR-18"), stock["BAR-18"] - 2);

        s.clock.set(QDateTime(QDate(2026, 3, 12), QTime(18, 0)));
        s.box.answers = {true};
        s.box.shown.clear();
        openStocktake(s, [&](TfrmInventario& w) {
            QCOMPARE(w.model()->cards().at(size_t(rowOfCode(w, "BAR-16"))).counted,
                     std::optional<double>(stock["BAR-16"] - 1));
            QVERIFY2(w.lblRiepilogo->text().contains("not counted: 1). Differences: 5"),
                     qPrintable(w.lblRiepilogo->text()));
            QTest::mouseClick(w.btnRegistra, Qt::LeftButton);
            QVERIFY(!w.btnRegistra->isEnabled());
        });
        QVERIFY(s.errors().isEmpty());
        QCOMPARE(s.box.shown.size(), 2); // the question, then what was done
        QVERIFY(s.box.shown.last().text.contains("5 corrections"));

        // Only the differences, as corrections dated the day of the count.
        QCOMPARE(s.journalRows(), journalBefore + 1 + 5);
        const auto correction = [&](const QString& code) {
            return s.dir.scalar("SELECT \"Quantita\" FROM \"Giornale\" WHERE \"Codice\" = ? AND \"Rettifica\" = 1",
                                {code});
        };
        QCOMPARE(correction("BAR-16").toDouble(), -1.0);
        QCOMPARE(correction("BAR-18").toDouble(), 2.0);
        QVERIFY(!correction("BRB-20").isValid());
        QCOMPARE(correction("BAR-ALB").toDouble(), -stock["BAR-ALB"]);
        QCOMPARE(correction("DOL-22").toDouble(), 3.0 - stock["DOL-22"]);
        QCOMPARE(correction("MAG-16").toDouble(), -1.0);
        QCOMPARE(s.dir
                     .scalar("SELECT count(*) FROM \"Giornale\" WHERE \"Rettifica\" = 1 AND \"Data\" < ?",
                             {QStringLiteral("2026-03-11")})
                     .toInt(),
                 5);
        // The counted stock, and the sale after the count on top of it.
        QCOMPARE(stockOf(s, "BAR-16"), stock["BAR-16"] - 1);
        QCOMPARE(stockOf(s, "BAR-18"), stock["BAR-18"] + 2 - 2);
        QCOMPARE(stockOf(s, "BAR-ALB"), 0.0);
        QCOMPARE(stockOf(s, "DOL-22"), 3.0);
        QCOMPARE(stockOf(s, "MAG-16"), stock["MAG-16"] - 1);
        QCOMPARE(stockOf(s, "BRB-20"), stock["BRB-20"]);
        QCOMPARE(cardsOffTheirJournal(s.dir), QStringList());
        QCOMPARE(s.dir.scalar("SELECT count(*) FROM \"Conteggi\"").toInt(), 0);
    }

    void anAbandonedCountChangesNothing()
    {
        MovementSession s(demoCellar, {}, m_onServer);
        const int journalBefore = s.journalRows();
        const double before = stockOf(s, "BAR-16");
        s.box.answers = {false, true};
        openStocktake(s, [&](TfrmInventario& w) {
            QTest::mouseClick(w.btnInizia, Qt::LeftButton);
            QCOMPARE(w.model()->rowCount(), 46);
            typeCount(w, "BAR-16", "1");
            QTest::mouseClick(w.btnAbbandona, Qt::LeftButton); // No
            QVERIFY(w.btnAbbandona->isEnabled());
            QTest::mouseClick(w.btnAbbandona, Qt::LeftButton); // Yes
            QVERIFY(!w.btnAbbandona->isEnabled());
            QVERIFY(w.cardSelectionBox->isEnabled());
        });
        QCOMPARE(s.journalRows(), journalBefore);
        QCOMPARE(stockOf(s, "BAR-16"), before);
        QCOMPARE(s.dir.scalar("SELECT count(*) FROM \"Inventari\"").toInt(), 0);
    }
};
ENOCELL_TEST_ON_BOTH_ENGINES(StocktakeTest)
#include "StocktakeTest.moc"
