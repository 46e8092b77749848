#pragma once
// What makes an exported file valid enough for the program that opens it.
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace exports {

inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PDF with its header, trailer and the expected number of pages.
inline bool pdfHasPages(const QByteArray& pdf, int pages)
{
    if (!pdf.startsWith("%PDF-1.") || !pdf.trimmed().endsWith("%%EOF"))
        return false;
    const auto found = QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    return found == pages;
}

// An RTF document whose groups all close and whose text is plain 7-bit.
inline bool rtfIsWellFormed(const QByteArray& rtf)
{
    if (!rtf.startsWith("{\\rtf1") || !rtf.trimmed().endsWith('}'))
        return false;
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (uchar(c) >= 0x80)
            return false;
        if (c == '\\') {
            ++i; // an escaped brace or backslash
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
        if (depth == 0 && i + 1 < rtf.trimmed().size())
            return false;
    }
    return depth == 0;
}

}
