#pragma once
#include "report/Prepared.h"
#include "report/TextMeasure.h"
#include "report_ui/DesignerDocument.h"
#include "report_ui/DesignerText.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// The page shown to scale, with its bands and objects drawn as they print
// (texts as written, expressions in brackets). Objects are selected with a
// click, shift-click or a rubber band; moved with the mouse or the arrow keys
// (shift: fine steps; ctrl: resize); resized with the handles of a single
// selection. A band carries the objects that lie in it.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    DesignerCanvas(DesignerDocument& document, DesignerText text, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; } // percent
    void setZoom(double percent);
    double pixelsPerMm() const;

    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on)
    {
        m_snap = on;
        update();
    }
    double gridStep() const { return m_grid; } // mm
    void setGridStep(double mm)
    {
        m_grid = std::max(0.1, mm);
        update();
    }
    double snap(double mm) const; // to the grid when snapping is on

    // Paper millimetres to widget pixels and back.
    QPointF toPixels(QPointF mm) const;
    QPointF toMm(QPointF pixels) const;
    QRectF toPixels(const QRectF& mm) const;
    // The topmost object under a point (mm), bands last; -1 when none.
    int objectAt(QPointF mm) const;
    // Where a band's caption is drawn, in widget pixels.
    QRectF bandCaptionRect(int band) const;

    // The tool for placing a new object with the next click on the page (the
    // pointer a cross meanwhile); Escape or choosing no kind lets it go.
    void setPlacing(std::optional<ObjectKind> kind);
    std::optional<ObjectKind> placing() const { return m_placing; }

    // Moves the selection (and what its bands hold) by a step, as one undo step.
    void nudge(double dxMm, double dyMm, bool resize);

    static constexpr int border = 20;
    static constexpr int gutter = 132; // room left of the paper for the band captions

signals:
    void pointerAt(QPointF mm);
    // The click of the placing tool, at a point of the page (mm, snapped).
    void placeRequested(ObjectKind kind, QPointF mm);
    void placingChanged(bool on);
    void editTextRequested();
    // A field dragged from the field list and dropped at a point of the page.
    void expressionDropped(const QString& expression, QPointF mm);
    // A right click, after the object under it was selected.
    void contextMenuAt(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Pending, Move, Resize, Rubber };
    // Handles: 0..7 round the rectangle from the top-left corner clockwise.
    enum Handle { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    QList<QPair<int, QRectF>> handles() const; // of the single selected object, in pixels
    int handleAt(QPointF pixels) const;
    QRectF paperRect() const;                         // pixels
    QRectF hitRect(const ReportObject& object) const; // mm, lines widened to be hit
    void relayout();
    void rebuildPicture();
    void beginDrag(const QList<int>& indices);
    void finishDrag();
    bool dragStillHolds() const;
    void moveDragged(QPointF mm);
    void resizeDragged(QPointF mm);
    void paintBands(QPainter& painter);
    void paintSelection(QPainter& painter);
    void paintGrid(QPainter& painter);

    DesignerDocument& m_document;
    DesignerText m_text;
    double m_zoom = 100;
    bool m_snap = true;
    double m_grid = 1;

    // The page's objects as drawing primitives, rebuilt when the page changes.
    TextMeasure m_measure;
    PreparedReport m_picture; // a page for each object that is not a band
    QList<QRectF> m_clips;    // mm, for each of those pages; null: not clipped

    std::optional<ObjectKind> m_placing;
    Drag m_drag = Drag::None;
    QPointF m_pressPixels, m_pressMm;
    int m_handle = -1;
    int m_grabbed = -1; // the object the pointer took hold of
    QList<int> m_dragged;
    std::vector<std::unique_ptr<ReportObject>> m_original;
    QRectF m_rubber; // pixels
    QList<int> m_rubberBase;
};

}
