/*
 * Renders a report page once into an image and repaints from that image, so scrolling or
 * uncovering the widget never runs the page renderer again. A call of show() replaces the image,
 * drops the highlight and fixes the widget's size; a highlight therefore has to be set after it.
 * The highlight is kept in millimetres and laid over the image at paint time.
 */
#include "report_ui/PageView.h"

#include "report/PageRenderer.h"

#include <QPainter>

namespace report {

PageView::PageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PageView::show(const PreparedReport* report, int page, double pixelsPerMm)
{
    m_report = report;
    m_page = page;
    m_scale = pixelsPerMm;
    m_highlight = QRectF();
    m_image = QImage();
    if (report && page >= 0 && page < report->pageCount()) {
        const QSizeF mm = report->pages.at(size_t(page)).size;
        const qreal ratio = devicePixelRatioF();
        // The image holds physical pixels: at 4 px/mm and a device ratio of 2, a page 210 mm wide
        // gets 1680 of them and still takes 840 in the widget.
        QSize size(int(mm.width() * m_scale * ratio + 0.5), int(mm.height() * m_scale * ratio + 0.5));
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        paintPage(painter, *report, page, m_scale);
    }
    const QSize logical = m_image.isNull() ? QSize() : m_image.deviceIndependentSize().toSize();
    setFixedSize(logical + QSize(2 * border, 2 * border));
    update();
}

QRect PageView::highlightRect() const
{
    if (m_highlight.isNull())
        return {};
    return QRectF(m_highlight.x() * m_scale + border, m_highlight.y() * m_scale + border, m_highlight.width() * m_scale,
                  m_highlight.height() * m_scale)
        .toAlignedRect();
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_image.isNull())
        return;
    const QRect page(QPoint(border, border), m_image.deviceIndependentSize().toSize());
    painter.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
    painter.drawImage(page.topLeft(), m_image);
    if (!m_highlight.isNull())
        painter.fillRect(highlightRect(), QColor(255, 210, 0, 110));
}

}
