/*
 * Gathers a page's texts into one string, and looks up fonts and images in the report's tables,
 * appending those not yet there, so that indices already handed out stay valid.
 */
#include "report/Prepared.h"

namespace report {

QString PreparedPage::text() const
{
    QString out;
    for (const Primitive& p : items)
        if (p.kind == Primitive::Text)
            for (const QString& line : p.lines)
                out += line + QLatin1Char('\n');
    return out;
}

int PreparedReport::fontIndex(const FontStyle& font)
{
    int index = int(fonts.indexOf(font));
    if (index < 0) {
        fonts.append(font);
        index = int(fonts.size()) - 1;
    }
    return index;
}

int PreparedReport::imageIndex(const QImage& image)
{
    // Pixels are not compared: only copies of the same QImage share a cache key.
    for (int i = 0; i < images.size(); ++i)
        if (images.at(i).cacheKey() == image.cacheKey())
            return i;
    images.append(image);
    return int(images.size()) - 1;
}

}
