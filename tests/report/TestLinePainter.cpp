/*
 * Checks that the report's own page painting gives the same result as plain QPainter::drawText
 * calls, once on a raster image and once in a PDF. One synthetic page goes through paintPage or
 * writePdf on one side and through drawTextByText on the other, and the two results must agree
 * pixel for pixel or, the creation date aside, byte for byte. The reference drawing therefore has
 * to keep the same scale, font sizes and page setup as the code under test.
 */
#include "TestMain.h"
#include "report/Outputs.h"
#include "report/PageRenderer.h"
#include "report/Prepared.h"
#include "report/TextMeasure.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

constexpr double kDpi = 300;
constexpr double kScale = kDpi / 25.4; // pixels per mm

Primitive textLine(double y, HAlign align, int font, const QString& text)
{
    Primitive p;
    p.kind = Primitive::Text;
    p.rect = QRectF(4, y, 52, 4.2);
    p.align = align;
    p.font = font;
    p.lineHeight = 4;
    p.lines = {text};
    p.color = font == 1 ? QColor("#7a1f2b") : QColor(Qt::black);
    return p;
}

// A page of texts that repeat and texts that do not, in every alignment and
// in fonts with and without decorations, as a list prints them.
PreparedReport listPage()
{
    PreparedReport report;
    FontStyle plain;
    plain.size = 8.5;
    FontStyle bold = plain;
    bold.bold = true;
    FontStyle underlined = plain;
    underlined.underline = true;
    report.fonts = {plain, bold, underlined};
    PreparedPage page;
    page.size = QSizeF(60, 120);
    const QString texts[] = {QStringLiteral("Cantina Terre d’Alba"),
                             QStringLiteral("12,50"),
                             QStringLiteral("Ξινόμαυρο Νάουσα — 2019"),
                             QStringLiteral("  leading and trailing  "),
                             QStringLiteral("tab\there\rand return"),
                             QStringLiteral("שלום"),
                             QStringLiteral("1.234,00 €"),
                             QStringLiteral("a line\u2028separator")};
    const HAlign aligns[] = {HAlign::Left, HAlign::Right, HAlign::Center};
    double y = 2;
    // Two rounds of 8 texts in 3 alignments make 48 items, and the single line added after the
    // loops makes 49.
    for (int round = 0; round < 2; ++round)
        for (const QString& text : texts)
            for (HAlign align : aligns) {
                // The font follows from y: 2 gives 14 % 3 = 2 and 3.1 gives 21 % 3 = 0. The second
                // round starts 26.4 mm lower, which adds 184 or 185 before the remainder is taken,
                // so a text comes back in the same alignment but in another font.
                page.items.push_back(textLine(y, align, int(y * 7) % 3, text));
                y += 1.1;
            }
    page.items.push_back(textLine(y, HAlign::Left, 0, QStringLiteral("drawn once")));
    report.pages.push_back(std::move(page));
    return report;
}

QImage blankPage(const PreparedReport& report)
{
    const QSizeF size = report.pages.front().size * kScale;
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // 300 / 0.0254 rounds to 11811 dots per metre, which Qt reports as a logical DPI of 300. Font
    // sizes depend on that DPI, so an image left at the screen's default would get text of another
    // size.
    image.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    return image;
}

// Each line drawn on its own with QPainter::drawText, as pages were drawn
// before their lines were shaped once.
void drawTextByText(QPainter& painter, const PreparedReport& report, int pageIndex, double scale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Point sizes are already scaled by the device's DPI, so this corrects just the difference
    // between that DPI and the wanted scale. Here it comes to 1 for the image (300 against 300)
    // and for the PDF (600 against 600).
    const double fontScale = scale * 25.4 / painter.device()->logicalDpiY();
    for (const Primitive& p : report.pages.at(size_t(pageIndex)).items) {
        QFont font = toQFont(report.fonts.at(p.font));
        font.setPointSizeF(report.fonts.at(p.font).size * fontScale);
        painter.setFont(font);
        painter.setPen(p.color);
        const int align = Qt::AlignVCenter | Qt::TextDontClip
                          | (p.align == HAlign::Right    ? Qt::AlignRight
                             : p.align == HAlign::Center ? Qt::AlignHCenter
                                                         : Qt::AlignLeft);
        const QRectF r = p.lineRect(0);
        const QRectF line(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
        // Widening the box by 0.2 mm on both sides moves left-aligned text 0.2 mm to the left and
        // right-aligned text 0.2 mm to the right, while centred text stays put. Drawing the first
        // line is enough because textLine gives an item one line.
        painter.drawText(line.adjusted(-0.2 * scale, 0, 0.2 * scale, 0), align, p.lines.front());
    }
    painter.restore();
}

// A PDF file's bytes without the moment it was written.
QByteArray timeless(QByteArray pdf)
{
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
    // Latin-1 maps each byte to one character and back, so the binary parts of the PDF survive the
    // trip through QString.
    return QString::fromLatin1(pdf).remove(date).toLatin1();
}

}

class TestLinePainter : public QObject {
    Q_OBJECT
private slots:
    void linesShapedOnceLandWhereDrawTextPutsThem()
    {
        const PreparedReport report = listPage();
        QImage expected = blankPage(report);
        {
            QPainter painter(&expected);
            drawTextByText(painter, report, 0, kScale);
        }
        QImage page = blankPage(report);
        {
            QPainter painter(&page);
            paintPage(painter, report, 0, kScale);
        }
        QCOMPARE(page, expected);
    }

    void pdfOfRepeatedLinesIsTheSameFile()
    {
        PreparedReport report = listPage();
        report.title = QStringLiteral("Lines");
        // The same page three times makes the lines recur across pages as well as within one.
        report.pages.push_back(report.pages.front());
        report.pages.push_back(report.pages.front());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.pdf"));
        writePdf(report, path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));

        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&expected);
            // Resolution, title, creator and page layout all end up in the file's bytes, so they
            // have to match what writePdf sets.
            writer.setResolution(600);
            writer.setTitle(report.title);
            writer.setCreator(QStringLiteral("Enocell"));
            writer.setPageLayout(pageLayoutFor(report.pages.front()));
            // Declared after the writer, the painter is destroyed first and ends the document
            // before the buffer is compared.
            QPainter painter(&writer);
            for (int i = 0; i < report.pageCount(); ++i) {
                if (i > 0)
                    writer.newPage();
                drawTextByText(painter, report, i, 600 / 25.4);
            }
        }
        QCOMPARE(timeless(written.readAll()), timeless(expected.data()));
    }
};

ENOCELL_TEST(TestLinePainter)
#include "TestLinePainter.moc"
