#include "BarcodeReader.h"

#include "report/PageRenderer.h"

#include <QPainter>
// The text as UTF-8, as the next versions of the reader give it anyway.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <algorithm>

namespace barcodes {

QList<Found> read(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    // Merging what it finds at several scales trips an assertion of this
    // version of the reader; the pictures are drawn at a size it reads.
    hints.setTryDownscale(false);
    QList<Found> found;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            found.append(
                {QString::fromLatin1(ZXing::ToString(result.format())), QString::fromStdString(result.text())});
    return found;
}

QImage render(const report::PreparedReport& prepared, int page, double dpi)
{
    const double scale = dpi / 25.4;
    const QSizeF size = prepared.pages.at(size_t(page)).size * scale;
    QImage image(qCeil(size.width()), qCeil(size.height()), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    report::paintPage(painter, prepared, page, scale);
    painter.end();
    return image;
}

QStringList texts(const QList<Found>& found, const QString& format)
{
    QStringList out;
    for (const Found& f : found)
        if (f.format == format)
            out << f.text;
    std::sort(out.begin(), out.end());
    return out;
}

}
