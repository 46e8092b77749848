// The prepared-report file (".frp"): the prepared pages as XML, so a preview
// can show them again without the data they came from.
#include "report/Outputs.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"
#include "report/Preparer.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace report {

namespace {

// The reader accepts exactly this number, so raising it shuts out all files written before.
constexpr int version = 1;
// 256 MiB, checked before a file is read into memory.
constexpr qint64 maxBytes = 256LL * 1024 * 1024;

// Rounds to thousandths and drops trailing zeros: 12.34567 becomes 12.346 and 25.0 becomes 25.
QString num(double v) { return QString::number(std::round(v * 1000) / 1000, 'g', 12); }

// The element name of a primitive. Writing and reading both use it, so a changed name makes
// existing files unreadable.
const char* kindName(Primitive::Kind k)
{
    switch (k) {
    case Primitive::Text: return "text";
    case Primitive::Line: return "line";
    case Primitive::Rect: return "rect";
    case Primitive::RoundRect: return "roundRect";
    case Primitive::Ellipse: return "ellipse";
    case Primitive::Image: return "image";
    }
    return "";
}

// Reads the XML in one forward pass. The rule that holds it together: whoever handles an element
// must leave the parser on that element's end tag, because child() takes the next end tag it meets
// for the parent's. Errors of any kind end in fail(), so a report is returned complete or not at
// all. One Reader serves one document.
class Reader {
public:
    Reader(const QByteArray& data, const QString& source) : m_xml(data), m_source(source) {}

    PreparedReport read()
    {
        PreparedReport report;
        if (!start() || m_xml.name() != QLatin1String("preparedReport"))
            fail(UserText("[REP_ERR_NON_PREPARATO]", "the file is not a prepared report"));
        // An absent or unreadable version counts as 0 and is refused too.
        if (m_xml.attributes().value(QLatin1String("version")).toInt() != version)
            fail(UserText("[REP_ERR_PREPARATO_VERSIONE]", "the prepared report has an unknown version"));
        report.title = m_xml.attributes().value(QLatin1String("title")).toString();
        // Fonts and images have to come before the pages that use them, since a primitive's
        // indices are checked against the tables as read so far.
        while (child()) {
            const auto name = m_xml.name();
            const QXmlStreamAttributes a = m_xml.attributes();
            if (name == QLatin1String("font")) {
                FontStyle f;
                f.family = a.value(QLatin1String("family")).toString();
                f.size = number(a, "size", 1, 400);
                f.bold = a.value(QLatin1String("bold")) == QLatin1String("1");
                f.italic = a.value(QLatin1String("italic")) == QLatin1String("1");
                f.underline = a.value(QLatin1String("underline")) == QLatin1String("1");
                report.fonts.append(f);
                m_xml.skipCurrentElement();
            } else if (name == QLatin1String("image")) {
                // readElementText() stops on the end tag, so nothing is left to skip here. Damaged
                // data shows up as a null image below.
                QByteArray data = QByteArray::fromBase64(m_xml.readElementText().toLatin1());
                QBuffer buffer(&data);
                QImageReader reader(&buffer);
                // In megabytes. This is a static setting of QImageReader, so it holds for the
                // whole process. A picture that would need more memory decodes to a null image and
                // is refused.
                reader.setAllocationLimit(256);
                QImage image = reader.read();
                if (image.isNull())
                    fail(UserText("[REP_ERR_PREPARATO_IMMAGINE]", "a picture cannot be read"));
                report.images.append(image);
            } else if (name == QLatin1String("page")) {
                // Tested before the page is parsed, so the report never holds more than maxPages.
                if (report.pageCount() >= Preparer::maxPages)
                    fail(UserText("[REP_ERR_PREPARATO_PAGINE]", "too many pages"));
                PreparedPage page;
                page.size = QSizeF(number(a, "width", 10, 5000), number(a, "height", 10, 5000));
                // Every element inside a page must be a primitive. The loop ends on the page's own
                // end tag.
                while (child())
                    page.items.push_back(primitive(report));
                report.pages.push_back(std::move(page));
            } else {
                // Unknown elements are refused rather than skipped.
                fail(UserText("[REP_ERR_ELEMENTO_IGNOTO]", "unknown element <%1>", {name.toString()}));
            }
        }
        return report;
    }

private:
    // Throws the given reason wrapped in the file's name and the line the parser has reached. It
    // never returns, so callers need no way out after it.
    [[noreturn]] void fail(const UserText& message)
    {
        throw AppError(UserText("[REP_ERR_PREPARATO]", "Prepared report \"%1\", line %2: %3",
                                {m_source, QString::number(m_xml.lineNumber()), message}));
    }

    // Moves to the root element, past the XML declaration and any comments.
    bool start()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return true;
        }
        if (m_xml.hasError())
            fail(UserText("[REP_ERR_XML]", "the file is not well formed (%1)", {m_xml.errorString()}));
        return false;
    }

    // Moves to the next child element and returns true, or returns false on the end tag of the
    // enclosing element. In a page holding one line, the first call stops on the line and, once
    // that is consumed, the second returns false on the page's end tag. A document that breaks off
    // is an error, never a false.
    bool child()
    {
        while (!m_xml.atEnd()) {
            auto token = m_xml.readNext();
            if (m_xml.hasError())
                fail(UserText("[REP_ERR_XML]", "the file is not well formed (%1)", {m_xml.errorString()}));
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
        }
        if (m_xml.hasError())
            fail(UserText("[REP_ERR_XML]", "the file is not well formed (%1)", {m_xml.errorString()}));
        fail(UserText("[REP_ERR_FINE_ANTICIPATA]", "the file ends too early"));
    }

    // A required attribute as a number from min to max, both included. An absent attribute fails
    // the conversion and gets the same message as one out of range.
    double number(const QXmlStreamAttributes& a, const char* name, double min, double max)
    {
        bool ok = false;
        double v = a.value(QLatin1String(name)).toDouble(&ok);
        // NaN passes both comparisons, so it needs the test of its own.
        if (!ok || !std::isfinite(v) || v < min || v > max)
            fail(UserText("[REP_ERR_PREPARATO_ATTRIBUTO]", "attribute \"%1\" is missing or out of range",
                          {QString::fromLatin1(name)}));
        return v;
    }

    // Reads the primitive the parser stands on and leaves the parser on its end tag. The report is
    // needed only for the sizes of its font and image tables.
    Primitive primitive(const PreparedReport& report)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        Primitive p;
        const QString kind = m_xml.name().toString();
        static const Primitive::Kind kinds[] = {Primitive::Text,      Primitive::Line,    Primitive::Rect,
                                                Primitive::RoundRect, Primitive::Ellipse, Primitive::Image};
        bool known = false;
        for (Primitive::Kind k : kinds)
            if (kind == QLatin1String(kindName(k))) {
                p.kind = k;
                known = true;
            }
        if (!known)
            fail(UserText("[REP_ERR_ELEMENTO_IGNOTO]", "unknown element <%1>", {kind}));
        const double limit = 10000;
        // Width and height may be negative: a diagonal that rises to the right is stored with a
        // negative height.
        p.rect = QRectF(number(a, "x", -limit, limit), number(a, "y", -limit, limit), number(a, "w", -limit, limit),
                        number(a, "h", -limit, limit));
        // The writer leaves black out, so no colour means black. An absent fill stays invalid,
        // which means none.
        p.color = QColor::fromString(a.value(QLatin1String("color")).toString());
        if (!p.color.isValid())
            p.color = Qt::black;
        p.fill = QColor::fromString(a.value(QLatin1String("fill")).toString());
        // The attributes tested with hasAttribute() are those the writer omits at their default,
        // and the same defaults are put back here.
        p.penWidth = a.hasAttribute(QLatin1String("pen")) ? number(a, "pen", 0, 50) : 0;
        // 1 to 3 are Qt's solid, dashed and dotted lines. A fraction is cut off before the cast.
        p.penStyle = Qt::PenStyle(a.hasAttribute(QLatin1String("style")) ? int(number(a, "style", 1, 3)) : 1);
        p.radius = a.hasAttribute(QLatin1String("radius")) ? number(a, "radius", 0, 1000) : 0;
        if (p.kind == Primitive::Text) {
            // With three fonts the index may be 0 to 2. With none the upper bound is -1, below the
            // lower one, so any text is refused.
            p.font = int(number(a, "font", 0, report.fonts.size() - 1));
            p.align = HAlign(int(number(a, "align", 0, 2)));
            p.padding = number(a, "padding", 0, 100);
            p.textTop = number(a, "top", -limit, limit);
            p.lineHeight = number(a, "lineHeight", 0, 1000);
            // Reads up to the text's end tag, and an element inside the text is an error. That is
            // why this branch returns early: skipCurrentElement() would then run on through the
            // rest of the page.
            QString text = m_xml.readElementText();
            if (m_xml.hasError())
                fail(UserText("[REP_ERR_XML]", "the file is not well formed (%1)", {m_xml.errorString()}));
            // An empty text gives one empty line, not an empty list.
            p.lines = text.split(QLatin1Char('\n'));
            return p;
        }
        if (p.kind == Primitive::Image)
            p.image = int(number(a, "image", 0, report.images.size() - 1));
        // Even an empty element has an end tag to the parser, and it must be passed before child()
        // is called again.
        m_xml.skipCurrentElement();
        return p;
    }

    QXmlStreamReader m_xml;
    QString m_source;
};

}

// Builds the whole document in memory and hands it over in one piece at the end. Fonts and images
// are written before the pages and in table order, because the reader numbers them as they come
// and checks each primitive's indices against them.
void writePreparedFile(const PreparedReport& report, const QString& path)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    // Elements go on lines of their own without indentation, so the line number in a reading error
    // leads to the element.
    xml.setAutoFormattingIndent(0);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("preparedReport"));
    xml.writeAttribute(QStringLiteral("version"), QString::number(version));
    xml.writeAttribute(QStringLiteral("title"), report.title);
    for (const FontStyle& f : report.fonts) {
        xml.writeEmptyElement(QStringLiteral("font"));
        xml.writeAttribute(QStringLiteral("family"), f.family);
        xml.writeAttribute(QStringLiteral("size"), num(f.size));
        // Written only when set, as the reader takes an absent flag for false.
        if (f.bold)
            xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (f.italic)
            xml.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
        if (f.underline)
            xml.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
    }
    for (const QImage& image : report.images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG keeps the pixels without loss, and Base64 makes them fit for XML text.
        image.save(&buffer, "PNG");
        xml.writeTextElement(QStringLiteral("image"), QString::fromLatin1(png.toBase64()));
    }
    for (const PreparedPage& page : report.pages) {
        xml.writeStartElement(QStringLiteral("page"));
        xml.writeAttribute(QStringLiteral("width"), num(page.size.width()));
        xml.writeAttribute(QStringLiteral("height"), num(page.size.height()));
        for (const Primitive& p : page.items) {
            xml.writeStartElement(QLatin1String(kindName(p.kind)));
            xml.writeAttribute(QStringLiteral("x"), num(p.rect.x()));
            xml.writeAttribute(QStringLiteral("y"), num(p.rect.y()));
            xml.writeAttribute(QStringLiteral("w"), num(p.rect.width()));
            xml.writeAttribute(QStringLiteral("h"), num(p.rect.height()));
            if (p.color != Qt::black)
                xml.writeAttribute(QStringLiteral("color"), p.color.name());
            if (p.fill.isValid())
                xml.writeAttribute(QStringLiteral("fill"), p.fill.name());
            if (p.penWidth > 0)
                xml.writeAttribute(QStringLiteral("pen"), num(p.penWidth));
            if (p.penStyle != Qt::SolidLine)
                xml.writeAttribute(QStringLiteral("style"), QString::number(int(p.penStyle)));
            if (p.radius > 0)
                xml.writeAttribute(QStringLiteral("radius"), num(p.radius));
            if (p.kind == Primitive::Text) {
                xml.writeAttribute(QStringLiteral("font"), QString::number(p.font));
                xml.writeAttribute(QStringLiteral("align"), QString::number(int(p.align)));
                xml.writeAttribute(QStringLiteral("padding"), num(p.padding));
                xml.writeAttribute(QStringLiteral("top"), num(p.textTop));
                xml.writeAttribute(QStringLiteral("lineHeight"), num(p.lineHeight));
                // The characters close the start tag, so all attributes of a text must be written
                // before them. The line breaks joined in here are where the reader splits the text
                // again.
                xml.writeCharacters(p.lines.join(QLatin1Char('\n')));
            }
            if (p.kind == Primitive::Image)
                xml.writeAttribute(QStringLiteral("image"), QString::number(p.image));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    writeFileSafely(path, out);
}

// The source name is used only in error messages.
PreparedReport parsePreparedFile(const QByteArray& xml, const QString& sourceName)
{
    return Reader(xml, sourceName).read();
}

PreparedReport readPreparedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path);
    // Checked before readAll(), which would load the file whole.
    if (file.size() > maxBytes)
        throw AppError(UserText("[REP_ERR_PREPARATO_GRANDE]", "Prepared report \"%1\" is too large", {path}));
    return parsePreparedFile(file.readAll(), path);
}

}
