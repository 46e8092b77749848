/*
 * Shows one page of a report template as an editable sheet and turns mouse, keyboard, wheel and
 * drop input into changes of the document. Geometry is kept in millimetres; paperRect() and
 * pixelsPerMm() tie it to widget pixels. A content change rebuilds a cached picture of the
 * objects, which paintEvent() draws above the bands and below the selection marks. A left press
 * sets m_drag, moves write new geometry from copies taken at the press, and finishDrag() hands
 * those copies to the document as one change. Placing, text editing, menus and drops leave as
 * signals for the owner to carry out.
 */
#include "report_ui/DesignerCanvas.h"

#include "report/BarcodeSymbol.h"
#include "report/ObjectPrimitives.h"
#include "report/PageRenderer.h"
#include "report_ui/DesignerFields.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// A header and its footer share a colour, as do title and summary; a type without a case here
// comes out grey.
QColor bandColour(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
    case BandType::ReportSummary: return QColor(150, 110, 200);
    case BandType::PageHeader:
    case BandType::PageFooter: return QColor(90, 140, 200);
    case BandType::GroupHeader:
    case BandType::GroupFooter: return QColor(80, 165, 110);
    case BandType::MasterData: return QColor(225, 150, 40);
    }
    return Qt::gray;
}

const QColor selectionColour(30, 110, 230);

// A field is shown by its own name, [Prezzo_Ven] for [Schede."Prezzo_Ven"]
// and SUM(Quantita) for SUM(Schede."Quantita"): the boxes are sized for the
// values, which are mostly shorter than the references.
QString shortFields(QString text)
{
    // Static, so the patterns are compiled once and not for each text of each rebuild. This one
    // takes one or two plain names before the quoted one, inside brackets or not, and keeps what
    // stood between the quotes.
    static const QRegularExpression quoted(
        QString::fromLatin1(R"re([A-Za-z_]\w*\.(?:[A-Za-z_]\w*\.)?"([^"\[\]]+)")re"));
    // Matches a bracket that holds nothing but a dotted name: [Schede.Quantita] and
    // [MainForm.Schede.Quantita] both become [Quantita], while [Schede.Quantita * 2] stays as
    // written.
    static const QRegularExpression bare(QString::fromLatin1(R"re(\[(?:\w+\.)?\w+\.(\w+)\])re"));
    text.replace(quoted, QStringLiteral("\\1"));
    return text.replace(bare, QStringLiteral("[\\1]"));
}

}

// The document is held by reference and must outlive the canvas.
DesignerCanvas::DesignerCanvas(DesignerDocument& document, DesignerText text, QWidget* parent)
    : QWidget(parent), m_document(document), m_text(std::move(text))
{
    setObjectName(QStringLiteral("designerPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and neither the hover cursor nor
    // pointerAt would follow the mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt no longer clears the widget before painting, so paintEvent() must cover the whole area
    // itself; its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The paper size may have changed along with the objects, hence the relayout as well as the
    // new picture.
    connect(&m_document, &DesignerDocument::contentChanged, this, [this] {
        rebuildPicture();
        relayout();
        update();
    });
    // The picture does not depend on the selection, so a repaint is enough here.
    connect(&m_document, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    rebuildPicture();
    relayout();
}

// At 96 dpi and 100 % zoom this is 96 / 25.4, about 3.78 pixels to the millimetre.
double DesignerCanvas::pixelsPerMm() const { return logicalDpiX() / 25.4 * m_zoom / 100.0; }

// The cached picture is in millimetres and survives a change of zoom; only the widget size and the
// painting follow it.
void DesignerCanvas::setZoom(double percent)
{
    m_zoom = std::clamp(percent, 25.0, 400.0);
    relayout();
    update();
}

// Rounds to the nearest grid line, or returns the value untouched with snapping off. On a 2.5 mm
// grid 6.1 is 2.44 steps, so it becomes 5.0.
double DesignerCanvas::snap(double mm) const
{
    if (!m_snap)
        return mm;
    return std::round(mm / m_grid) * m_grid;
}

// The sheet in widget pixels. The gutter to its left is kept free for the band captions; the
// page's millimetre origin is this rectangle's top left corner.
QRectF DesignerCanvas::paperRect() const
{
    const QSizeF paper = m_document.page().paperSize();
    const double s = pixelsPerMm();
    return QRectF(gutter + border, border, paper.width() * s, paper.height() * s);
}

QPointF DesignerCanvas::toPixels(QPointF mm) const { return paperRect().topLeft() + mm * pixelsPerMm(); }

QPointF DesignerCanvas::toMm(QPointF pixels) const { return (pixels - paperRect().topLeft()) / pixelsPerMm(); }

QRectF DesignerCanvas::toPixels(const QRectF& mm) const
{
    const double s = pixelsPerMm();
    return QRectF(toPixels(mm.topLeft()), QSizeF(mm.width() * s, mm.height() * s));
}

// The size is fixed to paper plus border, so it has to be set again after a change of zoom or
// paper.
void DesignerCanvas::relayout()
{
    const QRectF paper = paperRect();
    setFixedSize(int(paper.right()) + border, int(paper.bottom()) + border);
}

// Fills m_picture.pages and m_clips in step, one entry each per object that is not a band. Their
// index is therefore not the object's index in the document, and a branch that adds to one list
// must add to the other.
void DesignerCanvas::rebuildPicture()
{
    // One prepared page per object, so each text can be clipped to its box:
    // an expression is mostly longer than what it prints.
    m_picture = PreparedReport();
    m_clips.clear();
    const TemplatePage& page = m_document.page();
    for (const auto& object : page.objects) {
        if (object->kind() == ObjectKind::Band)
            continue;
        PreparedPage out;
        out.size = page.paperSize();
        if (object->kind() == ObjectKind::Barcode) {
            // Drawn with its own value when it is written out, else with one
            // of the right form: the data are not there while designing.
            const auto& b = static_cast<const BarcodeObject&>(*object);
            // The lines are joined without a separator. A '[' marks an expression whose value is
            // unknown here, so such a barcode, like an empty one, is drawn with the sample for its
            // type.
            const QString written = b.lines.join(QString());
            const QString value = written.contains(QLatin1Char('[')) || written.isEmpty() ? sampleBarcodeValue(b.type)
                                                                                          : written;
            appendPrimitives(b, b.rect, {value}, 0, -1, m_picture, out.items);
            m_picture.pages.push_back(std::move(out));
            m_clips.append(b.rect);
            continue;
        }
        if (object->kind() != ObjectKind::Text) {
            appendPrimitives(*object, object->rect, {}, 0, -1, m_picture, out.items);
            m_picture.pages.push_back(std::move(out));
            // A null rectangle stands for no clip of its own; paintEvent() then clips to the
            // paper.
            m_clips.append(QRectF());
            continue;
        }
        // The text as written, broken and cut to its box the way it prints.
        const auto& t = static_cast<const TextObject&>(*object);
        // This handle belongs to m_measure and serves for measuring only; the picture numbers its
        // fonts separately, through fontIndex() below.
        const int font = m_measure.font(t.font);
        const double lineHeight = m_measure.lineHeight(font);
        QStringList lines;
        if (!t.lines.isEmpty())
            lines = m_measure.breakLines(font, shortFields(t.lines.join(QLatin1Char('\n'))),
                                         t.rect.width() - 2 * t.padding, t.wordWrap);
        // The number of whole lines that fit, at least one so that a low box still shows
        // something. The 0.05 forgives a box that is a hair too low: 7.9 mm of inner height with 4
        // mm lines gives 1.975 + 0.05, so two lines.
        const int room = std::max(1, int(std::floor((t.rect.height() - 2 * t.padding) / lineHeight + 0.05)));
        if (lines.size() > room)
            lines = lines.mid(0, room);
        appendPrimitives(t, t.rect, lines, lineHeight, m_picture.fontIndex(t.font), m_picture, out.items);
        m_picture.pages.push_back(std::move(out));
        // Widened by the frame's width, or the clip would cut off the part of the frame that lies
        // outside the box.
        m_clips.append(t.rect.adjusted(-t.frame.width, -t.frame.width, t.frame.width, t.frame.width));
    }
}

// The area in millimetres that catches the mouse. A band's own x and width are ignored and it
// reaches across the whole paper.
QRectF DesignerCanvas::hitRect(const ReportObject& object) const
{
    if (object.kind() == ObjectKind::Band) {
        const double width = m_document.page().paperSize().width();
        return QRectF(0, object.rect.y(), width, object.rect.height());
    }
    // Thin objects get a few pixels either side so they can be caught.
    const double slack = 3 / pixelsPerMm();
    QRectF r = object.rect.normalized();
    // A side shorter than 6 pixels grows by 3 at each end. This also gives a flat line an area:
    // QRectF finds neither a point inside a rectangle of zero height nor an intersection with it.
    if (r.width() < 2 * slack)
        r.adjust(-slack, 0, slack, 0);
    if (r.height() < 2 * slack)
        r.adjust(0, -slack, 0, slack);
    return r;
}

// Returns the index of the object under the point, or -1. Bands get a second pass of their own, so
// an object lying on a band wins over it whatever their order; within a pass the highest index
// wins.
int DesignerCanvas::objectAt(QPointF mm) const
{
    for (int i = m_document.objectCount() - 1; i >= 0; --i) {
        const ReportObject* o = m_document.object(i);
        if (o->kind() != ObjectKind::Band && hitRect(*o).contains(mm))
            return i;
    }
    // Captions lie outside the paper and have a least height in pixels, so they are tested in
    // pixels while the bodies are tested in millimetres.
    const QPointF pixels = toPixels(mm);
    for (int i = m_document.objectCount() - 1; i >= 0; --i) {
        const ReportObject* o = m_document.object(i);
        if (o->kind() == ObjectKind::Band && (hitRect(*o).contains(mm) || bandCaptionRect(i).contains(pixels)))
            return i;
    }
    return -1;
}

// In widget pixels, inside the gutter. The least height of 18 keeps the caption of a very low band
// readable and clickable, though it may then reach down beside the next band.
QRectF DesignerCanvas::bandCaptionRect(int band) const
{
    const QRectF r = toPixels(m_document.object(band)->rect);
    return QRectF(border, r.top(), gutter - 6, std::max(18.0, r.height()));
}

// Pairs of handle number and 8 by 8 pixel square, and an empty list unless exactly one object is
// selected. Callers rely on that: a handle found means the selection has one entry.
QList<QPair<int, QRectF>> DesignerCanvas::handles() const
{
    QList<QPair<int, QRectF>> result;
    if (m_document.selection().size() != 1)
        return result;
    const ReportObject& o = *m_document.primary();
    const QRectF r = o.kind() == ObjectKind::Band ? toPixels(hitRect(o)) : toPixels(o.rect);
    // Listed clockwise from the top left. The handle constants index this array directly, as well
    // as the cursor shapes in mouseMoveEvent(), so the three orders must stay the same.
    const QPointF points[] = {
        r.topLeft(),     QPointF(r.center().x(), r.top()),    r.topRight(),   QPointF(r.right(), r.center().y()),
        r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
    QList<int> which;
    if (o.kind() == ObjectKind::Band)
        which = {Bottom};
    else if (o.kind() == ObjectKind::Line)
        which = o.rect.height() == 0  ? QList<int>{Left, Right}
                : o.rect.width() == 0 ? QList<int>{Top, Bottom}
                                      : QList<int>{TopLeft, BottomRight};
    else
        which = {TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left};
    for (int h : which)
        result.append({h, QRectF(points[h] - QPointF(4, 4), QSizeF(8, 8))});
    return result;
}

// The number of the handle under the point, or -1. Each square is taken 2 pixels larger on every
// side than it is drawn.
int DesignerCanvas::handleAt(QPointF pixels) const
{
    // On a small object the handles overlap: the nearest one is meant.
    int found = -1;
    double nearest = 0;
    for (const auto& [handle, rect] : handles()) {
        const double distance = QLineF(rect.center(), pixels).length();
        if (rect.adjusted(-2, -2, 2, 2).contains(pixels) && (found < 0 || distance < nearest)) {
            found = handle;
            nearest = distance;
        }
    }
    return found;
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x9a, 0xa0, 0xa8));
    const QRectF paper = paperRect();
    painter.fillRect(paper.translated(4, 4), QColor(0, 0, 0, 70));
    painter.fillRect(paper, Qt::white);

    const TemplatePage& page = m_document.page();
    const double s = pixelsPerMm();
    paintGrid(painter);
    // The printable area inside the margins.
    QPen marginPen(QColor(120, 160, 220), 1, Qt::DashLine);
    painter.setPen(marginPen);
    painter.drawRect(
        toPixels(QRectF(page.marginLeft, page.marginTop, page.paperSize().width() - page.marginLeft - page.marginRight,
                        page.paperSize().height() - page.marginTop - page.marginBottom)));
    paintBands(painter);

    // Each page is painted with the origin at the paper's corner, so its clip is only scaled, not
    // shifted. The clip is also cut to the sheet, and save and restore keep it from reaching the
    // next object.
    for (int i = 0; i < m_picture.pageCount(); ++i) {
        painter.save();
        painter.translate(paper.topLeft());
        const QRectF clip = m_clips.at(i);
        painter.setClipRect(
            clip.isNull()
                ? QRectF(QPointF(0, 0), paper.size())
                : QRectF(clip.topLeft() * s, clip.size() * s).intersected(QRectF(QPointF(0, 0), paper.size())));
        paintPage(painter, m_picture, i, s);
        painter.restore();
    }

    // Text boxes without a frame are outlined so they can be seen and caught.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const auto& object : page.objects)
        if (object->kind() == ObjectKind::Text || object->kind() == ObjectKind::Picture
            || object->kind() == ObjectKind::Barcode)
            painter.drawRect(toPixels(object->rect));
    paintSelection(painter);
}

void DesignerCanvas::paintGrid(QPainter& painter)
{
    if (!m_snap)
        return;
    const double s = pixelsPerMm();
    // Doubling the step until the dots are 8 pixels apart keeps them on grid lines while thinning
    // them out: at 3.78 pixels per mm a 1 mm grid gives 3.78, 7.56, then 15.12, so dots every 4
    // mm. Snapping still uses m_grid. The grid must be above zero, or this loop would not end.
    double step = m_grid;
    while (step * s < 8)
        step *= 2;
    const QSizeF paper = m_document.page().paperSize();
    QList<QPointF> dots;
    for (double y = step; y < paper.height(); y += step)
        for (double x = step; x < paper.width(); x += step)
            dots << toPixels(QPointF(x, y));
    painter.setPen(QPen(QColor(200, 205, 215), 1));
    painter.drawPoints(dots.constData(), int(dots.size()));
}

void DesignerCanvas::paintBands(QPainter& painter)
{
    QFont small = font();
    // A font set in pixels reports a point size of -1; the lower bound of 7 covers that case too.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    painter.setFont(small);
    for (int i = 0; i < m_document.objectCount(); ++i) {
        const ReportObject* o = m_document.object(i);
        if (o->kind() != ObjectKind::Band)
            continue;
        const auto& band = static_cast<const BandObject&>(*o);
        const QColor colour = bandColour(band.type);
        const QRectF strip = toPixels(hitRect(band));
        QColor tint = colour;
        tint.setAlpha(28);
        painter.fillRect(strip, tint);
        painter.setPen(QPen(colour, 1));
        painter.drawLine(strip.bottomLeft(), strip.bottomRight());
        painter.setPen(QPen(colour.lighter(130), 1, Qt::DotLine));
        painter.drawLine(strip.topLeft(), strip.topRight());

        // The caption left of the paper: the band's kind and what it prints.
        const QRectF caption = bandCaptionRect(i);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(m_document.isSelected(i) ? QPen(selectionColour, 2) : QPen(colour.darker(120), 1));
        painter.setBrush(colour.lighter(150));
        painter.drawRoundedRect(caption.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QString detail;
        if (band.type == BandType::MasterData)
            // "MainForm.Schede" is shown as the table's own name.
            detail = band.dataSet.isEmpty() ? m_text("[DES_UNA_VOLTA]", "printed once")
                                            : band.dataSet.section(QLatin1Char('.'), -1);
        else if (band.type == BandType::GroupHeader)
            detail = band.condition;
        painter.setPen(Qt::black);
        const QRectF inner = caption.adjusted(5, 2, -4, -2);
        const QFontMetricsF metrics(small);
        QString text = metrics.elidedText(m_text.bandType(band.type), Qt::ElideRight, inner.width());
        // The detail goes on a second line where two lines fit; in a lower caption it follows the
        // band's kind after a colon and the whole is elided together.
        if (!detail.isEmpty() && inner.height() >= 2 * metrics.height())
            text += QLatin1Char('\n') + metrics.elidedText(detail, Qt::ElideMiddle, inner.width());
        else if (!detail.isEmpty())
            text = metrics.elidedText(m_text.bandType(band.type) + QStringLiteral(": ") + detail, Qt::ElideRight,
                                      inner.width());
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter.setBrush(Qt::NoBrush);
}

void DesignerCanvas::paintSelection(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int index : m_document.selection()) {
        const ReportObject& o = *m_document.object(index);
        QRectF r = o.kind() == ObjectKind::Band ? toPixels(hitRect(o)) : toPixels(o.rect);
        painter.setPen(QPen(selectionColour, 1, o.kind() == ObjectKind::Band ? Qt::DashLine : Qt::SolidLine));
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
    }
    painter.setPen(QPen(selectionColour, 1));
    painter.setBrush(Qt::white);
    for (const auto& handle : handles())
        painter.drawRect(handle.second);
    painter.setBrush(Qt::NoBrush);
    // The rubber band has no size until the mouse first moves, so a plain click on empty paper
    // draws nothing.
    if (m_drag == Drag::Rubber && !m_rubber.isNull()) {
        QColor fill = selectionColour;
        fill.setAlpha(40);
        painter.fillRect(m_rubber.normalized(), fill);
        painter.setPen(QPen(selectionColour, 1, Qt::DashLine));
        painter.drawRect(m_rubber.normalized());
    }
}

// Keeps a copy of each object as it was at the press, in the same order as m_dragged. Moves and
// resizes compute from these copies, and finishDrag() compares with them.
void DesignerCanvas::beginDrag(const QList<int>& indices)
{
    m_dragged = indices;
    m_original.clear();
    for (int index : indices)
        m_original.push_back(m_document.object(index)->clone());
}

namespace {

// How far a set of objects may move and stay on the paper.
QPointF clampedDelta(const std::vector<std::unique_ptr<ReportObject>>& objects, QPointF delta, QSizeF paper)
{
    if (objects.empty())
        return delta;
    double left = paper.width(), top = paper.height(), right = 0, bottom = 0;
    for (const auto& o : objects) {
        const QRectF r = o->rect.normalized();
        // Bands are left out sideways, since their width is not in their rectangle. A set of bands
        // alone leaves left greater than right, and dx becomes 0.
        if (o->kind() != ObjectKind::Band) {
            left = std::min(left, r.left());
            right = std::max(right, r.right());
        }
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow; it happens when the set is larger than the paper.
    const double dx = left > right ? 0 : std::clamp(delta.x(), -left, std::max(-left, paper.width() - right));
    const double dy = std::clamp(delta.y(), -top, std::max(-top, paper.height() - bottom));
    return QPointF(dx, dy);
}

bool selectionHoldsBand(const DesignerDocument& document)
{
    for (int index : document.selection())
        if (document.object(index)->kind() == ObjectKind::Band)
            return true;
    return false;
}

}

// Checked before the indices are used on each move and at the release. It also fails when nothing
// was grabbed, so front() and first() have an element to return.
bool DesignerCanvas::dragStillHolds() const
{
    // An undo by key while the mouse is down may have taken objects away.
    for (int index : m_dragged)
        if (index >= m_document.objectCount())
            return false;
    return !m_dragged.isEmpty() && m_original.size() == size_t(m_dragged.size());
}

// Places the dragged objects anew from their original positions at each move, so rounding does not
// add up. Only the grabbed object's corner is snapped and the rest follow by the same delta: on a
// 5 mm grid, a start at 12 and a pull of 4 give 16, snapped to 15, so each moves by 3.
void DesignerCanvas::moveDragged(QPointF mm)
{
    if (!dragStillHolds())
        return;
    const int grabbed = std::max(0, int(m_dragged.indexOf(m_grabbed)));
    const QPointF start = m_original.at(size_t(grabbed))->rect.topLeft();
    QPointF target = start + (mm - m_pressMm);
    target = QPointF(snap(target.x()), snap(target.y()));
    QPointF delta = target - start;
    // Bands run across the page: they, and what they carry, move up and down only.
    if (selectionHoldsBand(m_document))
        delta.setX(0);
    // Clamping comes after snapping: staying on the paper counts for more than the grid, and an
    // object stopped at the edge may lie between grid lines.
    delta = clampedDelta(m_original, delta, m_document.page().paperSize());
    for (int i = 0; i < m_dragged.size(); ++i) {
        ReportObject* o = m_document.object(m_dragged.at(i));
        const QRectF& was = m_original.at(size_t(i))->rect;
        o->rect = o->kind() == ObjectKind::Band ? was.translated(0, delta.y()) : was.translated(delta);
    }
    m_document.notifyContentChanged();
}

// Moves the edges that belong to m_handle to the snapped pointer, held within the paper, and
// leaves the others as they were at the press. The drag holds a single object, so what lies on a
// resized band stays put.
void DesignerCanvas::resizeDragged(QPointF mm)
{
    if (!dragStillHolds())
        return;
    ReportObject* o = m_document.object(m_dragged.first());
    const QRectF was = m_original.front()->rect;
    const QSizeF paper = m_document.page().paperSize();
    const double x = std::clamp(snap(mm.x()), 0.0, paper.width());
    const double y = std::clamp(snap(mm.y()), 0.0, paper.height());
    double left = was.left(), top = was.top(), right = was.right(), bottom = was.bottom();
    switch (m_handle) {
    case TopLeft:
        left = x;
        top = y;
        break;
    case Top: top = y; break;
    case TopRight:
        right = x;
        top = y;
        break;
    case Right: right = x; break;
    case BottomRight:
        right = x;
        bottom = y;
        break;
    case Bottom: bottom = y; break;
    case BottomLeft:
        left = x;
        bottom = y;
        break;
    case Left: left = x; break;
    }
    // An edge dragged past its opposite turns the box over: a box from 10 to 40 with its left edge
    // pulled to 50 becomes 40 to 50.
    QRectF r = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
    if (o->kind() == ObjectKind::Band)
        r = QRectF(0, was.top(), 0, std::max(1.0, bottom - was.top()));
    else if (o->kind() == ObjectKind::Line) {
        // The zero must stay exact, because handles() tells a straight line by comparing with 0.
        if (was.height() == 0)
            r.setHeight(0);
        if (was.width() == 0)
            r.setWidth(0);
    } else {
        r.setWidth(std::max(r.width(), 1.0));
        r.setHeight(std::max(r.height(), 1.0));
    }
    o->rect = r;
    m_document.notifyContentChanged();
}

// Ends any drag. A press that never became a move, or a drag that ended where it began, reports no
// change to the document. The objects already hold their new geometry, so what is handed over is
// the copies from before.
void DesignerCanvas::finishDrag()
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if ((drag == Drag::Move || drag == Drag::Resize) && dragStillHolds()) {
        bool changed = false;
        for (int i = 0; i < m_dragged.size(); ++i)
            changed = changed || m_document.object(m_dragged.at(i))->rect != m_original.at(size_t(i))->rect;
        if (changed)
            m_document.changedInPlace(m_dragged, std::move(m_original),
                                      drag == Drag::Move ? m_text("[DES_SPOSTA]", "Move")
                                                         : m_text("[DES_RIDIMENSIONA]", "Resize"));
    }
    m_dragged.clear();
    m_original.clear();
    m_rubber = QRectF();
    update();
}

// Sets or clears the tool that places a new object, along with its cursor. The signal goes out
// only on a real change, so a listener that calls back with the same kind starts no loop.
void DesignerCanvas::setPlacing(std::optional<ObjectKind> kind)
{
    if (kind == m_placing)
        return;
    m_placing = kind;
    if (kind)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
    emit placingChanged(bool(kind));
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || m_drag != Drag::None)
        return;
    const QPointF pixels = event->position();
    const QPointF mm = toMm(pixels);
    if (m_placing) {
        // Copied first, since setPlacing() clears m_placing. The tool is thus already off when
        // placeRequested goes out, and each choice of tool places one object.
        const ObjectKind kind = *m_placing;
        setPlacing(std::nullopt);
        emit placeRequested(kind, QPointF(snap(mm.x()), snap(mm.y())));
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_pressPixels = pixels;
    m_pressMm = mm;
    // Handles come before objects because they overlap the selected one and stick out over its
    // neighbours. With Shift they are skipped, so that the click reaches the object and toggles
    // it.
    if (const int handle = handleAt(pixels); handle >= 0 && !shift) {
        m_drag = Drag::Resize;
        m_handle = handle;
        m_grabbed = m_document.selection().first();
        beginDrag({m_grabbed});
        return;
    }
    const int hit = objectAt(mm);
    if (hit >= 0) {
        if (shift) {
            QList<int> selection = m_document.selection();
            if (!selection.removeOne(hit))
                selection << hit;
            m_document.setSelection(selection);
            return;
        }
        // A press on an object already selected keeps the selection, so that a group can be
        // dragged by any of its members.
        if (!m_document.isSelected(hit))
            m_document.setSelection({hit});
        m_grabbed = hit;
        // Not yet a move: the drag waits in Pending until the mouse has gone far enough, so a
        // slightly shaky click shifts nothing. The objects on a selected band are taken along.
        m_drag = Drag::Pending;
        beginDrag(m_document.withBandContents(m_document.selection()));
        return;
    }
    m_drag = Drag::Rubber;
    // With Shift the rubber band adds to what was selected at the press; without it, it starts
    // from nothing.
    m_rubberBase = shift ? m_document.selection() : QList<int>();
    if (!shift)
        m_document.setSelection({});
    m_rubber = QRectF(pixels, pixels);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pixels = event->position();
    const QPointF mm = toMm(pixels);
    emit pointerAt(mm);
    switch (m_drag) {
    case Drag::None: {
        if (m_placing)
            return; // the cross stays
        const int handle = handleAt(pixels);
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        if (handle >= 0)
            setCursor(shapes[handle]);
        else if (objectAt(mm) >= 0)
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        return;
    }
    case Drag::Pending:
        if ((pixels - m_pressPixels).manhattanLength() < QApplication::startDragDistance())
            return;
        m_drag = Drag::Move;
        [[fallthrough]];
    case Drag::Move: moveDragged(mm); return;
    case Drag::Resize: resizeDragged(mm); return;
    case Drag::Rubber: {
        m_rubber.setBottomRight(pixels);
        // Built again from the base at each move, so an object the rectangle has left drops out
        // again. Touching is enough to be caught, and bands are not taken.
        QList<int> selection = m_rubberBase;
        const QRectF area = m_rubber.normalized();
        for (int i = 0; i < m_document.objectCount(); ++i) {
            const ReportObject* o = m_document.object(i);
            if (o->kind() != ObjectKind::Band && area.intersects(toPixels(hitRect(*o))) && !selection.contains(i))
                selection << i;
        }
        m_document.setSelection(selection);
        update();
        return;
    }
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        finishDrag();
}

// The base class would treat this as another press; not calling it means the second click starts
// no drag. A miss counts as a band, for which nothing happens.
void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int hit = objectAt(toMm(event->position()));
    const ObjectKind kind = hit >= 0 ? m_document.object(hit)->kind() : ObjectKind::Band;
    if (kind == ObjectKind::Text || kind == ObjectKind::Barcode) {
        m_document.setSelection({hit});
        emit editTextRequested();
    }
}

// Moves or resizes the selection by keyboard, each call being one change of the document. A resize
// applies to the selected objects alone, while a move takes along what the bands carry.
void DesignerCanvas::nudge(double dx, double dy, bool resize)
{
    const QList<int> selection = m_document.selection();
    if (selection.isEmpty())
        return;
    if (resize) {
        m_document.change(
            selection,
            [dx, dy](ReportObject& o) {
                if (o.kind() == ObjectKind::Band) {
                    o.rect.setHeight(std::max(1.0, o.rect.height() + dy));
                    return;
                }
                const bool line = o.kind() == ObjectKind::Line;
                // A line may shrink to zero, other objects keep at least 1 mm. A flat side of a
                // line is not touched, so a horizontal line gets longer but never tilts.
                const double minimum = line ? 0 : 1;
                if (!line || o.rect.width() > 0)
                    o.rect.setWidth(std::max(minimum, o.rect.width() + dx));
                if (!line || o.rect.height() > 0)
                    o.rect.setHeight(std::max(minimum, o.rect.height() + dy));
            },
            m_text("[DES_RIDIMENSIONA]", "Resize"));
        return;
    }
    const QList<int> moved = m_document.withBandContents(selection);
    // clampedDelta() works on a list of owned copies, as a drag has them, so copies are made here
    // just to find the limit.
    std::vector<std::unique_ptr<ReportObject>> current;
    for (int index : moved)
        current.push_back(m_document.object(index)->clone());
    QPointF delta(dx, dy);
    if (selectionHoldsBand(m_document))
        delta.setX(0);
    delta = clampedDelta(current, delta, m_document.page().paperSize());
    // Objects already against the edge of the paper leave no empty change behind.
    if (delta.isNull())
        return;
    m_document.change(
        moved,
        [delta](ReportObject& o) { o.rect.translate(o.kind() == ObjectKind::Band ? QPointF(0, delta.y()) : delta); },
        m_text("[DES_SPOSTA]", "Move"));
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Shift gives fine steps of 0.1 mm, otherwise a step is one grid unit, or 1 mm with snapping
    // off. The step is added as it is: an object lying off the grid stays off it by the same
    // amount.
    const double step = shift ? 0.1 : (m_snap ? m_grid : 1.0);
    switch (event->key()) {
    case Qt::Key_Left: nudge(-step, 0, ctrl); return;
    case Qt::Key_Right: nudge(step, 0, ctrl); return;
    case Qt::Key_Up: nudge(0, -step, ctrl); return;
    case Qt::Key_Down: nudge(0, step, ctrl); return;
    case Qt::Key_Escape:
        // The first Escape lets go of the tool or the selection; the next one closes the window.
        if (m_placing) {
            setPlacing(std::nullopt);
            return;
        }
        if (!m_document.selection().isEmpty()) {
            m_document.setSelection({});
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_document.primary() && m_document.primary()->kind() == ObjectKind::Text) {
            emit editTextRequested();
            return;
        }
        break;
    default: break;
    }
    // Keys not used here go to the base class, which ignores them so that they reach the parent
    // widget.
    QWidget::keyPressEvent(event);
}

// A right click on an unselected object selects it first, so that the menu acts on what was
// clicked. On a selected object or on empty paper the selection stays as it is.
void DesignerCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    const int hit = objectAt(toMm(event->pos()));
    if (hit >= 0 && !m_document.isSelected(hit))
        m_document.setSelection({hit});
    emit contextMenuAt(event->globalPos());
}

void DesignerCanvas::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the event is left to the parent, so that an enclosing scroll area can scroll.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // The two factors are inverse, so a step up and a step down return to the start: 100, 110,
    // 100. At the limits setZoom() holds the value.
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
    event->accept();
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(DesignerFields::mimeType)))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(DesignerFields::mimeType)))
        event->acceptProposedAction();
}

// Passes on the expression and the snapped point in millimetres; creating the object is up to the
// receiver of the signal. A drop without any text is not accepted.
void DesignerCanvas::dropEvent(QDropEvent* event)
{
    const QString expression = QString::fromUtf8(event->mimeData()->data(QLatin1String(DesignerFields::mimeType)));
    if (expression.isEmpty())
        return;
    event->acceptProposedAction();
    const QPointF mm = toMm(event->position());
    emit expressionDropped(expression, QPointF(snap(mm.x()), snap(mm.y())));
}

}
