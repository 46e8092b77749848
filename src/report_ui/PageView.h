#pragma once
#include "report/Prepared.h"

#include <QImage>
#include <QWidget>

namespace report {

// Shows one prepared page at a scale, with an optional highlighted area.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void show(const PreparedReport* report, int page, double pixelsPerMm);
    void setHighlight(const QRectF& mm)
    {
        m_highlight = mm;
        update();
    }
    QRect highlightRect() const; // in widget coordinates
    static constexpr int border = 16;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const PreparedReport* m_report = nullptr;
    int m_page = -1;
    double m_scale = 1;
    QImage m_image;
    QRectF m_highlight;
};

}
