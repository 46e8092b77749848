#pragma once
#include "report/Prepared.h"

#include <QImage>
#include <QString>
#include <QStringList>

// What a real bar code reader (ZXing) finds on a picture of a printout.
namespace barcodes {

struct Found {
    QString format; // "EAN-13", "EAN-8", "UPC-A", "Code128", "QRCode"
    QString text;
};

// Every code the reader finds in `image`, in no particular order.
QList<Found> read(const QImage& image);
// A prepared page drawn as a printer would at `dpi`, white paper.
QImage render(const report::PreparedReport& prepared, int page = 0, double dpi = 300);
// The texts of the codes of one format found on the image, sorted.
QStringList texts(const QList<Found>& found, const QString& format);

}
