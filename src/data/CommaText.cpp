#include "data/CommaText.h"

namespace {

// Blanks and control characters; NUL is not one of them: it ends the text.
bool isSpace(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

}

QStringList splitCommaText(const QString& text)
{
    QStringList items;
    const qsizetype n = text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0));
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < n && isSpace(text.at(i)))
            ++i;
    };
    skipSpaces();
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            // Up to the next lone quote, or to the end when it is missing.
            for (++i; i < n; ++i) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i);
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isSpace(text.at(i)) && text.at(i) != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        skipSpaces();
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            skipSpaces();
        }
    }
    return items;
}
