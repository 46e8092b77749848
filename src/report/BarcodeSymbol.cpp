#include "report/BarcodeSymbol.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace report {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// The number of digits each numbering code takes, without and with its
// check digit; 0 for the codes that take any text.
std::pair<int, int> digitCounts(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Ean13: return {12, 13};
    case BarcodeType::Ean8: return {7, 8};
    case BarcodeType::UpcA: return {11, 12};
    case BarcodeType::Code128:
    case BarcodeType::Qr: return {0, 0};
    }
    return {0, 0};
}

int symbologyOf(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Ean13:
    case BarcodeType::Ean8: return BARCODE_EANX;
    case BarcodeType::UpcA: return BARCODE_UPCA;
    case BarcodeType::Code128: return BARCODE_CODE128;
    case BarcodeType::Qr: return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

bool allDigits(const QString& value)
{
    return !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}

BarcodeSymbol encodeBarcode(BarcodeType type, const QString& value, bool withText)
{
    BarcodeSymbol out;
    const auto [bare, checked] = digitCounts(type);
    if (bare > 0 && (!allDigits(value) || (value.size() != bare && value.size() != checked))) {
        out.error = QStringLiteral("%1 or %2 digits expected").arg(bare).arg(checked);
        return out;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    symbol->symbology = symbologyOf(type);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = withText ? 1 : 0;
    // The margins readers need around the code belong to its size, so a
    // code drawn in its box scans whatever stands beside the box.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray bytes = value.toUtf8();
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 int(bytes.size()));
    if (result < ZINT_ERROR)
        result = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (result >= ZINT_ERROR || !symbol->vector) {
        out.error = QString::fromUtf8(symbol->errtxt);
        if (out.error.isEmpty())
            out.error = QStringLiteral("cannot be encoded");
        return out;
    }
    const zint_vector& vector = *symbol->vector;
    out.width = vector.width;
    out.height = vector.height;
    out.twoDimensional = type == BarcodeType::Qr;
    out.barsBottom = vector.height;
    double shortest = 0;
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next) {
        // Colour 1 to 7 are inks, 8 white; -1 the foreground.
        if (r->colour == 8)
            continue;
        out.bars.emplace_back(r->x, r->y, r->width, r->height);
        shortest = shortest == 0 ? r->y + r->height : std::min(shortest, double(r->y + r->height));
    }
    if (shortest > 0)
        out.barsBottom = shortest;
    for (const zint_vector_string* s = vector.strings; s; s = s->next) {
        BarcodeSymbol::Piece piece;
        piece.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        piece.x = s->x;
        piece.baseline = s->y;
        piece.size = s->fsize;
        piece.align = s->halign == 1 ? HAlign::Left : s->halign == 2 ? HAlign::Right : HAlign::Center;
        out.texts.push_back(std::move(piece));
    }
    return out;
}

namespace {

// Maps the symbol's units onto the box: x by one factor; y by one factor
// down to the bars' bottom and by another below it, so the text keeps the
// size the bars' width gives while the bars take up the height left.
struct Placement {
    double left = 0, top = 0;
    double xScale = 1;
    double barScale = 1, textScale = 1;
    double barsBottom = 0;

    double x(double units) const { return left + units * xScale; }
    double y(double units) const
    {
        return units <= barsBottom ? top + units * barScale
                                   : top + barsBottom * barScale + (units - barsBottom) * textScale;
    }
};

Placement placementIn(const BarcodeSymbol& symbol, const QRectF& r)
{
    Placement p;
    if (symbol.twoDimensional) {
        const double scale = std::min(r.width() / symbol.width, r.height() / symbol.height);
        p.xScale = p.barScale = p.textScale = scale;
        p.left = r.x() + (r.width() - symbol.width * scale) / 2;
        p.top = r.y() + (r.height() - symbol.height * scale) / 2;
        p.barsBottom = symbol.height;
        return p;
    }
    p.left = r.x();
    p.top = r.y();
    p.xScale = r.width() / symbol.width;
    p.barsBottom = symbol.barsBottom;
    const double below = symbol.height - symbol.barsBottom;
    p.textScale = p.xScale;
    // A box too low for bars over text at that size shrinks both alike.
    const double barsRoom = r.height() - below * p.textScale;
    if (barsRoom < r.height() / 3 || symbol.barsBottom <= 0) {
        p.barScale = p.textScale = r.height() / symbol.height;
    } else {
        p.barScale = barsRoom / symbol.barsBottom;
    }
    return p;
}

void appendUnencodable(const BarcodeObject& object, const QRectF& r, const QString& value, PreparedReport& report,
                       std::vector<Primitive>& items)
{
    FontStyle font = object.font;
    font.size = std::clamp(r.height() * 0.4 * 72 / 25.4, 4.0, 10.0);
    Primitive p;
    p.kind = Primitive::Text;
    p.rect = r;
    p.color = object.color;
    p.font = report.fontIndex(font);
    p.align = HAlign::Center;
    p.lineHeight = font.size * 25.4 / 72 * 1.2;
    p.textTop = std::max(0.0, (r.height() - p.lineHeight) / 2);
    p.lines = QStringList{value};
    items.push_back(std::move(p));
}

}

void appendBarcodePrimitives(const BarcodeObject& object, const QRectF& r, const QString& value, PreparedReport& report,
                             std::vector<Primitive>& items)
{
    if (value.isEmpty() || r.width() <= 0 || r.height() <= 0)
        return;
    const BarcodeSymbol symbol = encodeBarcode(object.type, value, object.showText);
    if (!symbol.ok() || symbol.width <= 0 || symbol.height <= 0) {
        appendUnencodable(object, r, value, report, items);
        return;
    }
    const Placement place = placementIn(symbol, r);
    for (const QRectF& bar : symbol.bars) {
        Primitive p;
        p.kind = Primitive::Rect;
        const double top = place.y(bar.top()), bottom = place.y(bar.bottom());
        p.rect = QRectF(place.x(bar.left()), top, bar.width() * place.xScale, bottom - top);
        p.fill = object.color;
        items.push_back(p);
    }
    for (const BarcodeSymbol::Piece& piece : symbol.texts) {
        const double size = piece.size * place.textScale; // mm
        FontStyle font = object.font;
        // A little smaller than the space given, as the digits of common fonts
        // are wider than those the codes are drawn for.
        font.size = std::max(1.0, size * 0.9 * 72 / 25.4);
        Primitive p;
        p.kind = Primitive::Text;
        p.color = object.color;
        p.font = report.fontIndex(font);
        p.align = piece.align;
        p.lineHeight = size * 1.2;
        // Room enough for the digits whichever way they are anchored.
        const double width = std::max(size, size * 0.75 * piece.text.size()) + size;
        const double x = place.x(piece.x);
        const double left = piece.align == HAlign::Left ? x : piece.align == HAlign::Right ? x - width : x - width / 2;
        // Lines are drawn centred in their height: put the middle of the
        // digits, a little over a third of their size above the baseline,
        // there.
        const double middle = place.y(piece.baseline) - size * 0.36;
        p.rect = QRectF(left, middle - p.lineHeight / 2, width, p.lineHeight);
        p.lines = QStringList{piece.text};
        items.push_back(std::move(p));
    }
}

QString sampleBarcodeValue(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Ean13: return QStringLiteral("8001234567897");
    case BarcodeType::Ean8: return QStringLiteral("96385074");
    case BarcodeType::UpcA: return QStringLiteral("036000291452");
    case BarcodeType::Code128: return QStringLiteral("ENOCELL");
    case BarcodeType::Qr: return QStringLiteral("https://www.enocell.org");
    }
    return {};
}

}
