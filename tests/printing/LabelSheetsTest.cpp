/*
 * Prints sheets of labels from the demo cellar, draws the pages as images and reads the barcodes
 * back, place by place. The selection script types the first label to use and the preview script
 * keeps the report; codesOnPlaces then cuts each page into the places given by the sheet's
 * measurements. The codes found must equal the card table's codes in its own order, after one
 * blank for each place skipped.
 */
#include "BarcodeReader.h"
#include "PrintTesting.h"
#include "TestMain.h"

#include "data/DataDirectorySetup.h"

#include <QFile>
#include <QSpinBox>
#include <QTest>

namespace {

// The shipped sheets: their catalogue rows and the places of their layout.
struct Sheet {
    int id;
    int columns, rows;
    // left and top give the corner of the first label, and pitch is the step from one column to
    // the next. Rows follow each other without a gap, so height is also the step down. On the
    // bottle sheet the columns are 66.04 - 63.5 = 2.54 mm apart.
    double left, top, pitch, width, height; // mm
};
const Sheet kBottleLabels{7, 3, 7, 7.25, 15.15, 66.04, 63.5, 38.1};
const Sheet kShelfLabels{8, 2, 7, 4.65, 15.15, 101.6, 99.1, 38.1};

void demoCellar(TempDataDir& dir)
{
    QFile::remove(dir.databasePath());
    DataDirectorySetup().createDatabase(dir.databasePath(), true);
}

// The code a reader finds on each place of each page, in order ("" for a
// place without one), drawn as a printer would at 300 dots per inch.
QStringList codesOnPlaces(const report::PreparedReport& prepared, const Sheet& sheet)
{
    // px is pixels per millimetre, about 11.81, so a bottle label is 750 by 450 pixels.
    constexpr double dpi = 300, px = dpi / 25.4;
    QStringList codes;
    for (int page = 0; page < prepared.pageCount(); ++page) {
        const QImage image = barcodes::render(prepared, page, dpi);
        for (int place = 0; place < sheet.columns * sheet.rows; ++place) {
            // Places run along a row before moving down. On the bottle sheet place 4 is column 1
            // of row 1, starting at 7.25 + 66.04 = 73.29 mm across and 15.15 + 38.1 = 53.25 mm
            // down.
            const QRectF mm(sheet.left + (place % sheet.columns) * sheet.pitch,
                            sheet.top + (place / sheet.columns) * sheet.height, sheet.width, sheet.height);
            const QRect cell(qRound(mm.x() * px), qRound(mm.y() * px), qRound(mm.width() * px),
                             qRound(mm.height() * px));
            const auto found = barcodes::read(image.copy(cell));
            // A question mark stands for several codes on one place or a single code of another
            // format, so neither passes for an empty place.
            codes << (found.size() == 1 && found.first().format == QLatin1String("Code128") ? found.first().text
                      : found.isEmpty()                                                     ? QString()
                                                                                            : QStringLiteral("?"));
        }
    }
    // Unused places after the last card are dropped so that the list ends where the expected one
    // does. Blanks before or between codes stay, because they show a skipped place.
    while (!codes.isEmpty() && codes.last().isEmpty())
        codes.removeLast();
    return codes;
}

}

// Every shipped sheet of labels prints the cards in cellar order, one a
// place, and a real reader reads each card's code back off its label; a
// sheet can start at any place.
class LabelSheetsTest : public QObject {
    Q_OBJECT
private slots:
    void everyLabelScansAsItsCard_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("firstLabel");
        QTest::newRow("bottle labels") << 0 << 1;
        QTest::newRow("bottle labels, a sheet begun") << 0 << 5;
        QTest::newRow("shelf labels") << 1 << 1;
        // Place 14 is the last on this sheet, so the second card already starts a new page.
        QTest::newRow("shelf labels, a sheet begun") << 1 << 14;
    }
    void everyLabelScansAsItsCard()
    {
        QFETCH(int, sheet);
        QFETCH(int, firstLabel);
        const Sheet& s = sheet == 0 ? kBottleLabels : kShelfLabels;
        RunningProgram running(demoCellar);
        report::PreparedReport prepared;
        int offered = 0;
        running.modal.scripts = {printing_test::confirm([&](TSelezioneForm& w) {
                                     offered = w.selPrimaEtichetta->isHidden() ? 0 : w.selPrimaEtichetta->maximum();
                                     w.selPrimaEtichetta->setFocus();
                                     w.selPrimaEtichetta->selectAll();
                                     QTest::keyClicks(w.selPrimaEtichetta, QString::number(firstLabel));
                                 }),
                                 [&](QDialog& dialog) {
                                     prepared = static_cast<report::PreviewWindow&>(dialog).report();
                                     dialog.reject();
                                 }};
        QAction* entry = printing_test::printEntry(running.main(), s.id);
        QVERIFY(entry);
        entry->trigger();
        QVERIFY2(running.box.shown.isEmpty(), qPrintable(running.box.texts().join(" | ")));
        QCOMPARE(offered, s.columns * s.rows);

        // Labels count from 1, so starting at 5 leaves four blanks. With the 46 cards that makes
        // 50 places, two full bottle sheets of 21 and 8 labels on a third.
        QStringList expected(firstLabel - 1, QString());
        db::Table& cards = running.main().context().cards();
        for (cards.first(); !cards.eof(); cards.next())
            expected << cards.field("Codice").asString();
        QCOMPARE(cards.recordCount(), 46);
        QCOMPARE(codesOnPlaces(prepared, s), expected);
        // In cellar order: the position shows on each bottle label.
        if (sheet == 0)
            QVERIFY(prepared.pages.front().text().contains("A01"));
    }

    void otherPrintoutsOfferNoFirstLabel()
    {
        RunningProgram running(demoCellar);
        bool hidden = false;
        running.modal.scripts = {[&](QDialog& dialog) {
            hidden = static_cast<TSelezioneForm&>(dialog).selPrimaEtichetta->isHidden();
            dialog.reject();
        }};
        printing_test::printEntry(running.main(), 1)->trigger();
        QVERIFY(hidden);
    }
};

ENOCELL_TEST(LabelSheetsTest)

#include "LabelSheetsTest.moc"
