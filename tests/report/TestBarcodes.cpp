/*
 * Takes barcode objects the whole way round: a line of template XML is prepared into a page, the
 * page is rendered, and a barcode reader turns the result back into text to compare with the value
 * that went in. The prepared primitives are also measured directly, to see that the code stays
 * inside its box and that the digits appear when asked for. Further cases cover values that cannot
 * be encoded, the template's trip through its XML form, and drawing to PDF. Preparation gets a
 * fixed moment, so results do not hang on the clock.
 */
#include "BarcodeReader.h"
#include "Helpers.h"
#include "TestMain.h"
#include "core/Errors.h"
#include "report/BarcodeSymbol.h"
#include "report/MemoryDataSet.h"
#include "report/PageRenderer.h"
#include "report/Preparer.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace report;

namespace {

const QDateTime moment(QDate(2026, 12, 20), QTime(10, 0));

PreparedReport prepare(const QString& objects, const QList<DataSet*>& data = {})
{
    // The data sets go in as plain pointers that the caller owns; they must live until prepare()
    // returns.
    return Preparer(helpers::page(objects), data, "codes.frf", moment).prepare("t");
}

QString barcodeXml(const QString& type, const QString& value, bool text, double w, double h, double y = 20)
{
    // The last arg() call fills %4, %5 and %6 in one pass, so a percent sign in the value is not
    // taken for a placeholder. The value goes into the XML unescaped and must not hold & or <.
    // With text on, no humanReadable attribute is written, so these cases also rely on its
    // default.
    return QString("<barcode name=\"Code\" x=\"20\" y=\"%1\" width=\"%2\" height=\"%3\" type=\"%4\"%5>%6</barcode>")
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(type, text ? QString() : QString(" humanReadable=\"false\""), value);
}

QRectF inkBounds(const PreparedPage& page)
{
    // Text primitives are left out, so digits under the bars do not widen the result. With no Rect
    // on the page the bounds stay null, which is how valuesThatCannotBeEncodedAreWrittenOut() sees
    // that no bars were drawn.
    QRectF bounds;
    for (const Primitive& p : page.items)
        if (p.kind == Primitive::Rect)
            bounds = bounds.isNull() ? p.rect : bounds.united(p.rect);
    return bounds;
}

}

// Qt Test pairs a slot with the one of the same name plus _data, which fills its table of rows;
// rename the two together.
class TestBarcodes : public QObject {
    Q_OBJECT
private slots:
    void everyKindDecodesToItsValue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("decoded");
        // The numbering codes take their digits with or without the check
        // digit; the reader always gives it.
        QTest::newRow("ean13") << "ean13"
                               << "8001234567897" << true << 38.0 << 22.0 << "EAN-13"
                               << "8001234567897";
        // Weighting the twelve digits 1, 3, 1, 3 and so on gives 103; 7 brings it to 110, so 7 is
        // the check digit expected.
        QTest::newRow("ean13 no check digit") << "ean13"
                                              << "800123456789" << false << 38.0 << 15.0 << "EAN-13"
                                              << "8001234567897";
        // EAN-8 weights start with 3: the seven digits add up to 86, and 4 completes 90.
        QTest::newRow("ean8") << "ean8"
                              << "9638507" << true << 27.0 << 20.0 << "EAN-8"
                              << "96385074";
        QTest::newRow("upca") << "upca"
                              << "036000291452" << true << 38.0 << 22.0 << "UPC-A"
                              << "036000291452";
        QTest::newRow("code128") << "code128"
                                 << "BAR-12/a" << true << 45.0 << 15.0 << "Code128"
                                 << "BAR-12/a";
        // The box is deliberately not square: the code can be at most 30 mm wide and has to sit
        // centred in the 40 mm of height.
        QTest::newRow("qr") << "qr"
                            << "https://cantina.example/carta?t=12" << false << 30.0 << 40.0 << "QRCode"
                            << "https://cantina.example/carta?t=12";
        // The curly apostrophe and the long dash lie outside Latin-1, so this row fails if the
        // text is cut down to 8 bits on the way.
        QTest::newRow("qr accents") << "qr"
                                    << "Nebbiolo d’Alba – Müller" << true << 25.0 << 25.0 << "QRCode"
                                    << "Nebbiolo d’Alba – Müller";
    }
    void everyKindDecodesToItsValue()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, text);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, format);
        QFETCH(QString, decoded);
        const PreparedReport out = prepare(barcodeXml(type, value, text, width, height));
        QCOMPARE(out.pageCount(), 1);
        // Comparing the whole list also catches a second symbol of the same format.
        const auto found = barcodes::read(barcodes::render(out));
        QCOMPARE(barcodes::texts(found, format), QStringList{decoded});

        // Vectors filling the object's box: a linear code across its width,
        // a QR code square and centred; nothing outside it.
        const PreparedPage& page = out.pages[0];
        for (const Primitive& p : page.items)
            QVERIFY(p.kind == Primitive::Rect || p.kind == Primitive::Text);
        // The position repeats the x and the default y written by barcodeXml(); change them
        // together.
        const QRectF box(20, 20, width, height);
        const QRectF ink = inkBounds(page);
        QVERIFY2(box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(ink),
                 qPrintable(QString("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        if (type == "qr") {
            QVERIFY(qAbs(ink.width() - ink.height()) < 0.01);
            QVERIFY(qAbs(ink.center().x() - box.center().x()) < 0.01);
            QVERIFY(qAbs(ink.center().y() - box.center().y()) < 0.01);
            // In the 30 by 40 mm box this asks for more than 21 mm of modules.
            QVERIFY(ink.width() > std::min(width, height) * 0.7);
        } else {
            // The quiet zones lie inside the box; the bars reach its top.
            QVERIFY(ink.width() > width * 0.75);
            QCOMPARE(ink.top(), 20.0);
        }
        // The digits under the bars, when asked for.
        const QString shown = page.text().remove('\n').remove(' ');
        // QR codes are left out of this check, although one QR row does ask for text.
        if (type != "qr")
            QCOMPARE(shown.isEmpty(), !text);
    }

    void codesComeFromFieldsAndExpressions()
    {
        MemoryDataSet cards("Schede", {"Codice", "Descrizione"});
        cards.addRow({"8001234567897", "Barolo"});
        cards.addRow({"4006381333931", "Riesling"});
        cards.addRow({"", "Sfuso"});
        cards.addRow({"96385074", "Soave"});
        const QString objects = QString(
            "\n"
            "            <band type=\"masterData\" y=\"10\" height=\"30\" dataSet=\"Schede\"/>\n"
            "            <barcode x=\"10\" y=\"10\" width=\"40\" height=\"24\" "
            "type=\"ean13\">[Schede.\"Codice\"]</barcode>\n"
            "            <barcode x=\"60\" y=\"10\" width=\"26\" height=\"26\" "
            "type=\"qr\">['https://cantina.example/w/' + Descrizione]</barcode>");
        const PreparedReport out = prepare(objects, {&cards});
        // The texts are compared in sorted order, not in row order: 4006381333931 comes from the
        // second card yet is expected first.
        const auto found = barcodes::read(barcodes::render(out));
        // The empty code draws nothing; the EAN-8 digits in an EAN-13
        // object are written out instead of a code that would not scan.
        QCOMPARE(barcodes::texts(found, "EAN-13"), (QStringList{"4006381333931", "8001234567897"}));
        QCOMPARE(barcodes::texts(found, "QRCode"),
                 (QStringList{"https://cantina.example/w/Barolo", "https://cantina.example/w/Riesling",
                              "https://cantina.example/w/Sfuso", "https://cantina.example/w/Soave"}));
        QVERIFY(out.pages[0].text().contains("96385074"));
    }

    void valuesThatCannotBeEncodedAreWrittenOut_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        // The right check digit for these twelve digits is 7, so the final 0 has to be refused,
        // not corrected.
        QTest::newRow("wrong check digit") << "ean13"
                                           << "8001234567890";
        QTest::newRow("letters") << "ean13"
                                 << "80012345678AB";
        QTest::newRow("too short") << "upca"
                                   << "12345";
        QTest::newRow("not Latin-1") << "code128"
                                     << "Ωμέγα";
    }
    void valuesThatCannotBeEncodedAreWrittenOut()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        // The encoder is asked first, so a failure below points at the drawing. Types other than
        // ean13 and upca fall through to Code128 here; a row of another type needs its own branch.
        QVERIFY(!encodeBarcode(type == "ean13"  ? BarcodeType::Ean13
                               : type == "upca" ? BarcodeType::UpcA
                                                : BarcodeType::Code128,
                               value, true)
                     .ok());
        const PreparedReport out = prepare(barcodeXml(type, value, true, 38, 20));
        // The whole page text is compared, so nothing but the value may be printed.
        QCOMPARE(out.pages[0].text(), value + "\n");
        QVERIFY(inkBounds(out.pages[0]).isNull());
    }

    void templateFileKeepsEverySetting()
    {
        const ReportTemplate read = helpers::page(
            "<barcode name=\"B1\" x=\"5\" y=\"6\" width=\"30\" height=\"12\" type=\"code128\" humanReadable=\"false\" "
            "color=\"#7a1f2b\" font=\"Nimbus Sans\" bold=\"true\">[Codice]</barcode>\n"
            "               <barcode name=\"B2\" x=\"5\" y=\"20\" width=\"20\" height=\"20\" type=\"qr\">x</barcode>");
        const ReportTemplate again = TemplateFile::parse(TemplateFile::serialize(read), "again.frf");
        // Two serialized forms are compared, not the XML typed above, because parsing normalises:
        // the text [Codice] comes back with a line end added.
        QCOMPARE(TemplateFile::serialize(again), TemplateFile::serialize(read));
        const auto* b1 = static_cast<const BarcodeObject*>(again.page(0).find("B1"));
        // Checks for a missing object and for its kind before the members reached through the cast
        // are read.
        QVERIFY(b1 && b1->kind() == ObjectKind::Barcode);
        QCOMPARE(int(b1->type), int(BarcodeType::Code128));
        QVERIFY(!b1->showText);
        QCOMPARE(b1->color, QColor("#7a1f2b"));
        QCOMPARE(b1->font.family, QString("Nimbus Sans"));
        QVERIFY(b1->font.bold);
        QCOMPARE(b1->text(), QString("[Codice]\r\n"));
        const auto* b2 = static_cast<const BarcodeObject*>(again.page(0).find("B2"));
        QCOMPARE(int(b2->type), int(BarcodeType::Qr));
        QVERIFY(b2->showText);

        // An unknown type must stop the load instead of falling back to some default kind.
        QVERIFY_THROWS_EXCEPTION(AppError, helpers::page("<barcode type=\"pdf417\">1</barcode>"));
    }

    void pdfHoldsTheCodeAsVectors()
    {
        const PreparedReport out = prepare(barcodeXml("qr", "vettoriale", false, 30, 30));
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            // Painter and writer live in this block so that both are finished, painter first,
            // before the bytes are examined.
            QPdfWriter writer(&buffer);
            // The page layout has to be set before the painter starts, since that opens the first
            // page.
            writer.setPageLayout(pageLayoutFor(out.pages[0]));
            writer.setResolution(1200);
            QPainter painter(&writer);
            paintPages(writer, painter, out, 0, 0, 1200);
        }
        QVERIFY(pdf.startsWith("%PDF"));
        // No picture: the modules are drawn as filled shapes.
        QVERIFY(!pdf.contains("/Subtype /Image"));
    }
};
ENOCELL_TEST(TestBarcodes)
#include "TestBarcodes.moc"
