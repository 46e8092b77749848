#pragma once
#include "report/Prepared.h"
#include "report/Template.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace report {

// A bar code or QR code as libzint encodes it: dark rectangles and the
// human-readable text in the symbol's own units (one unit a module, the
// quiet zones included), for drawing at any size.
struct BarcodeSymbol {
    struct Piece {
        QString text;
        double x = 0, baseline = 0; // the anchor, as `align` says
        double size = 0;            // the font's height
        HAlign align = HAlign::Center;
    };
    std::vector<QRectF> bars;
    std::vector<Piece> texts;
    double width = 0, height = 0;
    // The lowest edge of the shortest bar: where the space for the text
    // begins under a linear code.
    double barsBottom = 0;
    bool twoDimensional = false;
    QString error; // why the value could not be encoded; nothing else is set then

    bool ok() const { return error.isEmpty(); }
};

// Encodes `value` as a symbol of `type`. EAN-13, EAN-8 and UPC-A take the
// digits with or without their check digit (a wrong one is refused); Code
// 128 takes any Latin-1 text, a QR code any text.
BarcodeSymbol encodeBarcode(BarcodeType type, const QString& value, bool withText);

// The primitives of a bar code object with the value `value` placed at r
// (mm). A linear code fills the rectangle's width, its text kept to the
// size the bars' width gives and its bars filling the height left; a QR
// code is a square as large as fits, in the middle. A value that cannot be
// encoded is written as it is, so the label still says what it should have
// shown; an empty one draws nothing.
void appendBarcodePrimitives(const BarcodeObject& object, const QRectF& r, const QString& value, PreparedReport& report,
                             std::vector<Primitive>& items);

// A value of the right form for each kind, for the designer's drawing of an
// object whose value comes from the data.
QString sampleBarcodeValue(BarcodeType type);

}
