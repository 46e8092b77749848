#pragma once
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QRectF;

namespace report {

// Draws lines of text in boxes exactly where QPainter::drawText with the same
// box and alignment puts them, shaping a text that is drawn again and again
// (a list's producers, years, prices and quantities) only once per font.
class LinePainter {
public:
    // fonts: the report's fonts as the painter is to draw them.
    LinePainter(QPainter& painter, const QList<QFont>& fonts);
    ~LinePainter();
    LinePainter(const LinePainter&) = delete;
    LinePainter& operator=(const LinePainter&) = delete;

    // Tells of a line to be drawn: the lines told of more than once are
    // shaped once and kept until they are drawn for the last time.
    void expect(int font, const QString& text);
    // The painter's font was restored behind this painter's back.
    void painterRestored() { m_painterFont = -1; }
    // flags: Qt::AlignVCenter | Qt::TextDontClip and one horizontal alignment.
    void draw(const QRectF& box, int flags, int font, const QString& text);

private:
    struct Laid;
    struct Expected {
        int remaining = 0;
        std::shared_ptr<Laid> laid;
    };
    std::shared_ptr<Laid> layOut(int font, const QString& text, Qt::LayoutDirection direction) const;
    void drawPlainly(const QRectF& box, int flags, int font, const QString& text);

    QPainter& m_painter;
    QList<QFont> m_fonts;       // as given, for the painter's own drawText
    QList<QFont> m_deviceFonts; // resolved for the painter's device, as drawText lays out in
    QList<double> m_leadings;
    std::vector<QHash<QString, Expected>> m_expected; // by font
    int m_painterFont = -1;
};

}
