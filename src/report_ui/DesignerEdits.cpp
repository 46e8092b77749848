/*
 * Builds new objects and bands, finds room for them on the page shown, and turns objects into
 * clipboard data and back. The document is only read: callers get back objects or a position and
 * do the inserting themselves. A new object other than a band has its rectangle at the origin, and
 * the placement functions then find a position for its size; bands and pasted objects come already
 * positioned. Both placement functions rest on one search for free space. Lengths are in
 * millimetres.
 */
#include "report_ui/DesignerEdits.h"

#include "core/Errors.h"
#include "report/TemplateFile.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <optional>

namespace report::designer {

namespace {

// A grid of 0 or less leaves the value alone; with a grid of 5, 12.4 becomes 10 and 13 becomes 15.
double snapped(double value, double grid) { return grid > 0 ? std::round(value / grid) * grid : value; }

// The text a new one looks like: the last one on the page.
const TextObject* lastText(const DesignerDocument& document)
{
    // Searched from the end because insert() appends. Null on a page without texts, and newObject
    // then keeps the defaults of TextObject.
    for (int i = document.objectCount() - 1; i >= 0; --i)
        if (document.object(i)->kind() == ObjectKind::Text)
            return static_cast<const TextObject*>(document.object(i));
    return nullptr;
}

// Whether the rectangle would lie on an object of the page (bands aside); a
// line counts with a little of its thickness.
bool coversAnObject(const DesignerDocument& document, const QRectF& rect)
{
    for (int i = 0; i < document.objectCount(); ++i) {
        const ReportObject* o = document.object(i);
        // QRectF::intersects is false for a rectangle without height, so a line of 40 by 0 is
        // tested as 41 by 1. Normalizing comes first, since growing a rectangle of negative width
        // would shrink it.
        if (o->kind() != ObjectKind::Band && o->rect.normalized().adjusted(-0.5, -0.5, 0.5, 0.5).intersects(rect))
            return true;
    }
    return false;
}

// The first free place for the size within the area, row by row from its top
// and, along each row, from the left margin and beside each object; with a
// point to be near, the free place closest to it. None when the area is full.
std::optional<QPointF> freePlace(const DesignerDocument& document, const QRectF& area, QSizeF size, double grid,
                                 std::optional<QPointF> near = std::nullopt)
{
    const TemplatePage& page = document.page();
    const double right = page.paperSize().width() - page.marginRight;
    QList<double> columns{page.marginLeft};
    if (near)
        columns << near->x();
    // Besides the margin and the wanted x, a row is tried just right of each existing object; the
    // 2 mm gap, before snapping, clears the half millimetre coversAnObject adds.
    for (int i = 0; i < document.objectCount(); ++i)
        if (document.object(i)->kind() != ObjectKind::Band)
            columns << document.object(i)->rect.normalized().right() + 2;
    std::sort(columns.begin(), columns.end());
    const double step = grid > 0 ? grid : 1.0;
    // An area lower than the object still gets its top row tried, so the object may hang out below
    // a thin band.
    const double lastRow = std::max(area.top(), area.bottom() - size.height());
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (double y = area.top(); y <= lastRow + 1e-9; y += step)
        for (double column : std::as_const(columns)) {
            const QPointF at(snapped(column, grid), snapped(y, grid));
            // Tested after snapping, which can cross the margin: a margin of 12 with a grid of 5
            // snaps to 10.
            if (at.x() < page.marginLeft - 1e-9 || at.x() + size.width() > right + 1e-9)
                continue;
            if (coversAnObject(document, QRectF(at, size)))
                continue;
            if (!near)
                return at;
            const double distance = QLineF(at, *near).length();
            // A tie keeps the place found first, in the higher row or further left.
            if (!best || distance < bestDistance - 1e-9) {
                best = at;
                bestDistance = distance;
            }
        }
    return best;
}

// The lowest bottom edge of the bands other than the page footer, or the top margin.
double belowBands(const DesignerDocument& document)
{
    double bottom = document.page().marginTop;
    for (int i = 0; i < document.objectCount(); ++i) {
        const ReportObject* o = document.object(i);
        // The page footer stands at the foot of the paper; counting it would push the next band
        // down there too.
        if (o->kind() == ObjectKind::Band && static_cast<const BandObject*>(o)->type != BandType::PageFooter)
            bottom = std::max(bottom, o->rect.bottom());
    }
    return bottom;
}

}

std::unique_ptr<ReportObject> newObject(const DesignerDocument& document, ObjectKind kind)
{
    std::unique_ptr<ReportObject> object;
    switch (kind) {
    case ObjectKind::Text: {
        auto text = std::make_unique<TextObject>();
        if (const TextObject* like = lastText(document)) {
            text->font = like->font;
            text->font.bold = text->font.italic = text->font.underline = false;
            text->color = like->color;
        }
        // A point is 0.3528 mm and a line takes 1.25 times the font size: 20 points give 8.82 mm,
        // plus padding above and below, rounded up and never under 5.
        text->rect = QRectF(0, 0, 40, std::max(5.0, std::ceil(text->font.size * 0.3528 * 1.25 + 2 * text->padding)));
        object = std::move(text);
        break;
    }
    case ObjectKind::Line: {
        auto line = std::make_unique<LineObject>();
        line->rect = QRectF(0, 0, 40, 0);
        object = std::move(line);
        break;
    }
    case ObjectKind::Shape: {
        auto shape = std::make_unique<ShapeObject>();
        shape->rect = QRectF(0, 0, 30, 15);
        object = std::move(shape);
        break;
    }
    case ObjectKind::Picture: {
        auto picture = std::make_unique<PictureObject>();
        picture->rect = QRectF(0, 0, 30, 30);
        object = std::move(picture);
        break;
    }
    case ObjectKind::Barcode: {
        // An EAN-13 of the card's code, about as large as on a bottle.
        auto barcode = std::make_unique<BarcodeObject>();
        barcode->rect = QRectF(0, 0, 38, 22);
        barcode->lines = QStringList{QStringLiteral("[Schede.\"Codice\"]")};
        object = std::move(barcode);
        break;
    }
    // newBand names and positions the band itself, so this skips the common naming below.
    case ObjectKind::Band: return newBand(document, BandType::MasterData, QString());
    }
    object->name = document.uniqueName(*object);
    return object;
}

std::unique_ptr<BandObject> newBand(const DesignerDocument& document, BandType type, const QString& dataSet)
{
    auto band = std::make_unique<BandObject>();
    band->type = type;
    if (type == BandType::MasterData)
        band->dataSet = dataSet;
    const TemplatePage& page = document.page();
    const double height = type == BandType::ReportTitle ? 20 : 10;
    double top = belowBands(document) + 2;
    // A footer ignores the other bands and ends on the bottom margin: on a 297 mm page with a
    // margin of 10 its top is 277.
    if (type == BandType::PageFooter)
        top = page.paperSize().height() - page.marginBottom - height;
    // Bands that already reach the paper's end would push the new one off it; a 10 mm band on 297
    // mm starts at 287 at most. The inner max keeps the upper limit from falling below the lower
    // one, which std::clamp requires.
    top = std::clamp(top, 0.0, std::max(0.0, page.paperSize().height() - height));
    band->rect = QRectF(0, top, 0, height);
    band->name = document.uniqueName(*band);
    return band;
}

QPointF placeFor(const DesignerDocument& document, QSizeF size, std::initializer_list<BandType> preferred, double grid)
{
    const TemplatePage& page = document.page();
    int band = -1;
    // The first selected object decides: a band stands for itself, another object for the band at
    // its top edge. If that gives -1, the preferred types are tried in the order given.
    if (const ReportObject* chosen = document.primary())
        band = chosen->kind() == ObjectKind::Band ? document.selection().first() : document.bandAt(chosen->rect.y());
    for (auto it = preferred.begin(); band < 0 && it != preferred.end(); ++it)
        band = document.findBand(*it);
    // Never on top of what the page holds: a free place in the band, else
    // anywhere on the page, else (a full page) beside the band's last object.
    const QRectF printable(page.marginLeft, page.marginTop,
                           page.paperSize().width() - page.marginLeft - page.marginRight,
                           page.paperSize().height() - page.marginTop - page.marginBottom);
    if (band < 0)
        return freePlace(document, printable, size, grid).value_or(QPointF(page.marginLeft, page.marginTop));
    const QRectF area = document.object(band)->rect;
    if (const auto at = freePlace(document, area, size, grid))
        return *at;
    if (const auto at = freePlace(document, printable, size, grid))
        return *at;
    double x = page.marginLeft;
    for (int inside : document.objectsInBand(band))
        x = std::max(x, document.object(inside)->rect.right() + 2);
    if (x + size.width() > page.paperSize().width() - page.marginRight)
        x = page.marginLeft;
    return QPointF(snapped(x, grid), area.y());
}

QPointF placeAtClick(const DesignerDocument& document, QSizeF size, QPointF click, double grid)
{
    // The click is the top-left corner, kept on the paper within the margins.
    const TemplatePage& page = document.page();
    const double right = page.paperSize().width() - page.marginRight;
    const double bottom = page.paperSize().height() - page.marginBottom;
    QPointF at(snapped(click.x(), grid), snapped(click.y(), grid));
    // Margins win over the grid: on a 210 mm page with margins of 10, a 40 mm wide object clicked
    // at 190 moves to 160. An object wider than the printable area starts at the left margin.
    at.setX(std::clamp(at.x(), page.marginLeft, std::max(page.marginLeft, right - size.width())));
    at.setY(std::clamp(at.y(), page.marginTop, std::max(page.marginTop, bottom - size.height())));
    if (!coversAnObject(document, QRectF(at, size)))
        return at;
    // Looked up under the click itself, as snapping or clamping may have moved the corner into
    // another band.
    const int band = document.bandAt(click.y());
    if (band >= 0)
        if (const auto free = freePlace(document, document.object(band)->rect, size, grid, at))
            return *free;
    // With no preferred types, only the selection can name a band; otherwise the whole printable
    // area is searched.
    return placeFor(document, size, {}, grid);
}

QByteArray copyObjects(const DesignerDocument& document, const QList<int>& indices)
{
    ReportTemplate carried;
    carried.pages.emplace_back();
    QList<int> all = document.withBandContents(indices);
    // Page order instead of the order of choosing, so the copies keep their relative order when
    // pasted.
    std::sort(all.begin(), all.end());
    for (int index : all)
        carried.pages.front().objects.push_back(document.object(index)->clone());
    return TemplateFile::serialize(carried);
}

DesignerDocument::Objects pasteObjects(const DesignerDocument& document, const QByteArray& data)
{
    DesignerDocument::Objects objects;
    try {
        ReportTemplate carried = TemplateFile::parse(data, QStringLiteral("clipboard"));
        if (carried.pageCount() != 1)
            return {};
        objects = std::move(carried.page(0).objects);
    } catch (const AppError&) {
        return {};
    }
    // Bands go below the page's bands, with what they hold; other objects
    // are set off a little when they would lie exactly on their originals.
    double bandTop = -1;
    for (const auto& o : objects)
        if (o->kind() == ObjectKind::Band)
            bandTop = bandTop < 0 ? o->rect.y() : std::min(bandTop, o->rect.y());
    QPointF offset;
    if (bandTop >= 0) {
        // One shift for all keeps bands and contents together: copied from 40 onto a page whose
        // bands end at 60, everything moves down by 22.
        offset = QPointF(0, belowBands(document) + 2 - bandTop);
    } else {
        bool covers = false;
        // One exact match is enough to shift the whole group, which so keeps its arrangement.
        for (const auto& o : objects)
            for (int i = 0; i < document.objectCount() && !covers; ++i)
                covers = document.object(i)->rect == o->rect;
        if (covers)
            offset = QPointF(5, 5);
    }
    // The pasted objects are not in the document yet, so uniqueName must be told the names already
    // given in this loop.
    QSet<QString> names;
    for (auto& o : objects) {
        o->rect.translate(o->kind() == ObjectKind::Band ? QPointF(0, offset.y()) : offset);
        o->name = document.uniqueName(*o, names);
        names.insert(o->name.toLower());
    }
    return objects;
}

}
