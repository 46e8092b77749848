/*
 * Turns template files into ReportTemplate objects and back. load() checks the file's size and
 * kind, then parse() has a Reader walk the XML from report to page to object, with an Attributes
 * helper per element that checks ranges and spellings. A failure in the walk is thrown as an
 * AppError with the source name and line, so a half-built template never reaches the caller. Going
 * the other way, save() has a Writer leave out values equal to their fallbacks, and serialize()
 * then restores plain quotes in the text. The fallbacks of Writer and Reader must therefore agree,
 * or a saved template reads back changed.
 */
#include "report/TemplateFile.h"

#include "core/Errors.h"
#include "core/RegularFile.h"
#include "core/SafeWrite.h"
#include "core/WindowsTemplate.h"
#include "report/Outputs.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace report::TemplateFile {

namespace {

// Pairs a spelling in the file with an enum value. One table serves both directions: choice()
// looks up by name, nameOf() by value, so a new enumerator needs an entry here to be read or
// written.
struct Named {
    const char* name;
    int value;
};

const Named bandTypes[] = {
    {"reportTitle", int(BandType::ReportTitle)},     {"pageHeader", int(BandType::PageHeader)},
    {"groupHeader", int(BandType::GroupHeader)},     {"masterData", int(BandType::MasterData)},
    {"groupFooter", int(BandType::GroupFooter)},     {"pageFooter", int(BandType::PageFooter)},
    {"reportSummary", int(BandType::ReportSummary)},
};
const Named shapeTypes[] = {
    {"rectangle", int(ShapeType::Rectangle)},   {"roundRect", int(ShapeType::RoundRect)},
    {"ellipse", int(ShapeType::Ellipse)},       {"diagonalDown", int(ShapeType::DiagonalDown)},
    {"diagonalUp", int(ShapeType::DiagonalUp)},
};
const Named hAligns[] = {{"left", int(HAlign::Left)}, {"center", int(HAlign::Center)}, {"right", int(HAlign::Right)}};
const Named vAligns[] = {{"top", int(VAlign::Top)}, {"middle", int(VAlign::Middle)}, {"bottom", int(VAlign::Bottom)}};
const Named barcodeTypes[] = {
    {"ean13", int(BarcodeType::Ean13)},     {"ean8", int(BarcodeType::Ean8)}, {"upca", int(BarcodeType::UpcA)},
    {"code128", int(BarcodeType::Code128)}, {"qr", int(BarcodeType::Qr)},
};
const Named penStyles[] = {{"solid", int(Qt::SolidLine)}, {"dash", int(Qt::DashLine)}, {"dot", int(Qt::DotLine)}};

// The lookup from value to spelling that Writer uses; the table's size is deduced from the array.
// A value the table lacks gives an empty string.
template <size_t N>
QString nameOf(const Named (&table)[N], int value)
{
    for (const Named& n : table)
        if (n.value == value)
            return QLatin1String(n.name);
    return {};
}

// Reads the attributes of one element; every attribute must be asked for, so
// a misspelt one is reported rather than silently ignored.
class Attributes {
public:
    // Copies the attributes and the element's name, so the object stays usable once the reader has
    // moved on. It must be built while the reader stands on the start tag.
    Attributes(const QXmlStreamReader& xml, std::function<void(const UserText&)> fail)
        : m_attributes(xml.attributes()), m_element(xml.name().toString()), m_fail(std::move(fail))
    {}

    bool has(const char* name) const { return m_attributes.hasAttribute(QLatin1String(name)); }

    // Marks the name as asked for, whether present or not. The fallback serves only a missing
    // attribute: one written as font="" gives the empty string.
    QString text(const char* name, const QString& fallback = {})
    {
        m_used.insert(QLatin1String(name));
        if (!has(name))
            return fallback;
        QString value = m_attributes.value(QLatin1String(name)).toString();
        if (value.size() > maxTextChars)
            fail(name, UserText("[REP_ERR_ATTRIBUTO_LUNGO]", "is too long"));
        return value;
    }

    // Reads a finite number from min to max, both included. The fallback is returned without a
    // range check.
    double number(const char* name, double fallback, double min, double max)
    {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return fallback;
        }
        QString raw = text(name);
        bool ok = false;
        double value = raw.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            fail(name, UserText("[REP_ERR_ATTRIBUTO_NUMERO]", "is not a number: \"%1\"", {raw}));
        if (value < min || value > max)
            fail(name, UserText("[REP_ERR_ATTRIBUTO_LIMITI]", "is out of range (%1 to %2): %3",
                                {QString::number(min), QString::number(max), raw}));
        return value;
    }

    bool flag(const char* name, bool fallback)
    {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return fallback;
        }
        // Only the exact lower-case words or the digits 1 and 0 pass, so "True" fails.
        QString raw = text(name);
        if (raw == QLatin1String("true") || raw == QLatin1String("1"))
            return true;
        if (raw == QLatin1String("false") || raw == QLatin1String("0"))
            return false;
        fail(name, UserText("[REP_ERR_ATTRIBUTO_SI_NO]", "must be true or false, not \"%1\"", {raw}));
        return fallback;
    }

    QColor color(const char* name, const QColor& fallback)
    {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return fallback;
        }
        QString raw = text(name);
        QColor value = QColor::fromString(raw);
        // QColor also understands names such as "red"; the test for '#' refuses those. Writer's
        // colours come from QColor::name(), which begins with '#'.
        if (!value.isValid() || !raw.startsWith(QLatin1Char('#')))
            fail(name, UserText("[REP_ERR_ATTRIBUTO_COLORE]", "is not a colour like #rrggbb: \"%1\"", {raw}));
        return value;
    }

    template <size_t N>
    int choice(const char* name, const Named (&table)[N], int fallback)
    {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return fallback;
        }
        // The spelling must match exactly, case included. On failure the message lists the whole
        // table, for example "must be one of top, middle, bottom".
        QString raw = text(name);
        for (const Named& n : table)
            if (raw == QLatin1String(n.name))
                return n.value;
        QStringList allowed;
        for (const Named& n : table)
            allowed << QLatin1String(n.name);
        fail(name, UserText("[REP_ERR_ATTRIBUTO_SCELTA]", "must be one of %1, not \"%2\"",
                            {allowed.join(QLatin1String(", ")), raw}));
        return fallback;
    }

    // Call it after the last attribute has been asked for: whatever is present but not in m_used
    // is reported as unknown. An attribute added to the format must therefore be asked for before
    // this runs.
    void finish()
    {
        for (const QXmlStreamAttribute& a : m_attributes)
            if (!m_used.contains(a.name().toString()))
                m_fail(UserText("[REP_ERR_ATTRIBUTO_IGNOTO]", "unknown attribute \"%1\" of <%2>",
                                {a.name().toString(), m_element}));
    }

private:
    // Wraps the reason with the attribute and element names; Reader::fail then adds the file and
    // line around that.
    void fail(const char* name, const UserText& what)
    {
        m_fail(UserText("[REP_ERR_ATTRIBUTO]", "attribute \"%1\" of <%2> %3",
                        {QString::fromLatin1(name), m_element, what}));
    }

    QXmlStreamAttributes m_attributes;
    QString m_element;
    std::function<void(const UserText&)> m_fail;
    QSet<QString> m_used;
};

// Recursive descent over the XML stream: readPage() and readObject() start with the stream on
// their element's start tag and leave it on the matching end tag. nextChild() depends on this,
// since it takes the next end tag it meets for the end of the parent.
class Reader {
public:
    Reader(const QByteArray& xml, const QString& source) : m_xml(xml), m_source(source) {}

    ReportTemplate read()
    {
        ReportTemplate report;
        if (!nextElement())
            fail(UserText("[REP_ERR_NESSUN_MODELLO]", "the file holds no report template"));
        if (m_xml.name() != QLatin1String("report"))
            fail(UserText("[REP_ERR_NON_MODELLO]", "the file is not a report template (it starts with <%1>)",
                          {m_xml.name().toString()}));
        Attributes root(m_xml, failer());
        double version = root.number("version", 0, 0, 1e9);
        report.title = root.text("title");
        root.finish();
        // A missing version was read as 0 and is refused here.
        if (version < 1)
            fail(UserText("[REP_ERR_SENZA_VERSIONE]", "the report template has no version"));
        if (version > formatVersion)
            fail(UserText("[REP_ERR_VERSIONE_NUOVA]",
                          "the report template was made by a newer version of the program (format %1)",
                          {QString::number(version)}));
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("page"))
                unknownElement();
            // Tested before the page is read, so exactly maxPages pages pass and the next one
            // fails unread.
            if (report.pageCount() >= maxPages)
                fail(UserText("[REP_ERR_TROPPE_PAGINE]", "more than %1 pages", {QString::number(maxPages)}));
            report.pages.push_back(readPage());
        }
        return report;
    }

private:
    // The lambda holds this, so an Attributes must not outlive its Reader; here each is a local of
    // a read method.
    std::function<void(const UserText&)> failer()
    {
        return [this](const UserText& message) { fail(message); };
    }

    // Reports the line the stream has reached, so a check made after reading an element's text
    // points to its end. Being noreturn, it lets nextChild() and readObject() end a branch without
    // a value.
    [[noreturn]] void fail(const UserText& message)
    {
        throw AppError(UserText("[REP_ERR_MODELLO]", "Report template \"%1\", line %2: %3",
                                {m_source, QString::number(m_xml.lineNumber()), message}));
    }

    [[noreturn]] void unknownElement()
    {
        fail(UserText("[REP_ERR_ELEMENTO_IGNOTO]", "unknown element <%1>", {m_xml.name().toString()}));
    }

    // QXmlStreamReader records errors instead of throwing them. Unchecked, broken XML would look
    // like an ordinary end of input, as atEnd() is also true after an error.
    void checkError()
    {
        if (m_xml.hasError())
            fail(UserText("[REP_ERR_XML]", "the file is not well formed (%1)", {m_xml.errorString()}));
    }

    // Moves to the first element of the document.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            // Comes ahead of checkError(), so that a file ending before its first element is
            // complete is reported by read() as holding no template, not as broken XML.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return false;
            checkError();
            if (m_xml.isStartElement())
                return true;
        }
        checkError();
        return false;
    }

    // Moves to the next child element of the current one; false at its end.
    bool nextChild()
    {
        while (!m_xml.atEnd()) {
            QXmlStreamReader::TokenType token = m_xml.readNext();
            checkError();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
            // Indentation between elements is passed over, as are comments; other text is refused,
            // quoting its first 40 characters.
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                fail(
                    UserText("[REP_ERR_TESTO_INATTESO]", "unexpected text \"%1\"", {m_xml.text().left(40).toString()}));
        }
        checkError();
        fail(UserText("[REP_ERR_FINE_ANTICIPATA]", "the file ends too early"));
    }

    // Reads the element's text and leaves the stream on its end tag. A child element inside counts
    // as an error, which checkError() throws.
    QString body()
    {
        QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkError();
        if (text.size() > maxTextChars)
            fail(UserText("[REP_ERR_TESTO_LUNGO]", "the text of an object is longer than %1 characters",
                          {QString::number(maxTextChars)}));
        return text;
    }

    TemplatePage readPage()
    {
        TemplatePage page;
        Attributes a(m_xml, failer());
        page.name = a.text("name");
        page.width = a.number("width", 210, 10, maxPaperMm);
        page.height = a.number("height", 297, 10, maxPaperMm);
        QString orientation = a.text("orientation", QStringLiteral("portrait"));
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            fail(UserText("[REP_ERR_ORIENTAMENTO]",
                          "attribute \"orientation\" of <page> must be portrait or landscape"));
        page.landscape = orientation == QLatin1String("landscape");
        page.marginLeft = a.number("marginLeft", 10, 0, maxPaperMm);
        page.marginTop = a.number("marginTop", 10, 0, maxPaperMm);
        page.marginRight = a.number("marginRight", 10, 0, maxPaperMm);
        page.marginBottom = a.number("marginBottom", 10, 0, maxPaperMm);
        a.finish();
        // paperSize() swaps the sides for landscape, so it is asked after landscape is set. On 210
        // by 297 mm portrait, the left and right margins must add up to less than 205, top and
        // bottom to less than 292.
        QSizeF paper = page.paperSize();
        if (page.marginLeft + page.marginRight >= paper.width() - 5
            || page.marginTop + page.marginBottom >= paper.height() - 5)
            fail(UserText("[REP_ERR_MARGINI]", "the margins leave no room on the page"));
        while (nextChild()) {
            if (page.objectCount() >= maxObjectsPerPage)
                fail(UserText("[REP_ERR_TROPPI_OGGETTI]", "more than %1 objects on a page",
                              {QString::number(maxObjectsPerPage)}));
            page.objects.push_back(readObject());
        }
        return page;
    }

    // Shared by every kind but the band. x and y may be negative, so an object can start off the
    // paper, while width and height may not.
    void readGeometry(Attributes& a, ReportObject& object)
    {
        object.name = a.text("name");
        double x = a.number("x", 0, -maxPaperMm, maxPaperMm);
        double y = a.number("y", 0, -maxPaperMm, maxPaperMm);
        double w = a.number("width", 0, 0, maxPaperMm);
        double h = a.number("height", 0, 0, maxPaperMm);
        object.rect = QRectF(x, y, w, h);
    }

    std::unique_ptr<ReportObject> readObject()
    {
        const QString element = m_xml.name().toString();
        Attributes a(m_xml, failer());
        std::unique_ptr<ReportObject> object;
        if (element == QLatin1String("band")) {
            auto band = std::make_unique<BandObject>();
            band->name = a.text("name");
            // -1 covers only a missing type, which the next test refuses before the band is used.
            band->type = BandType(a.choice("type", bandTypes, -1));
            if (!a.has("type"))
                fail(UserText("[REP_ERR_BANDA_TIPO]", "a <band> needs a type"));
            // A band takes only y and height, its x and width staying 0; an x or width attribute
            // is never asked for, so finish() reports it as unknown.
            band->rect = QRectF(0, a.number("y", 0, 0, maxPaperMm), 0, a.number("height", 0, 0, maxPaperMm));
            band->dataSet = a.text("dataSet");
            QString range = a.text("range", QStringLiteral("all"));
            if (range != QLatin1String("all") && range != QLatin1String("current"))
                fail(UserText("[REP_ERR_BANDA_RIGHE]", "attribute \"range\" of <band> must be all or current"));
            band->currentRecordOnly = range == QLatin1String("current");
            band->filter = a.text("filter");
            band->filterCaption = a.text("filterCaption");
            band->condition = a.text("condition");
            band->newPage = a.flag("newPage", false);
            band->onFirstPage = a.flag("onFirstPage", true);
            band->repeat = a.flag("repeat", false);
            // The fraction is cut off: 2.7 columns become 2.
            band->columns = int(a.number("columns", 1, 1, 100));
            band->columnPitch = a.number("columnPitch", 0, 0, maxPaperMm);
            object = std::move(band);
        } else if (element == QLatin1String("text")) {
            auto text = std::make_unique<TextObject>();
            readGeometry(a, *text);
            // The fallbacks for family and size are the new object's own defaults, which Writer
            // takes from the same class.
            text->font.family = a.text("font", text->font.family);
            text->font.size = a.number("size", text->font.size, 1, 400);
            text->font.bold = a.flag("bold", false);
            text->font.italic = a.flag("italic", false);
            text->font.underline = a.flag("underline", false);
            text->color = a.color("color", Qt::black);
            text->fill = a.color("fill", QColor());
            text->hAlign = HAlign(a.choice("align", hAligns, int(HAlign::Left)));
            text->vAlign = VAlign(a.choice("valign", vAligns, int(VAlign::Top)));
            text->wordWrap = a.flag("wrap", true);
            text->stretch = a.flag("stretch", false);
            QString frame = a.text("frame");
            // "all" is expanded to the four letters, so one loop handles both forms. Letters may
            // come in any order or twice, and no frame attribute means no sides.
            if (frame == QLatin1String("all"))
                frame = QStringLiteral("ltrb");
            for (QChar c : frame) {
                switch (c.unicode()) {
                case 'l': text->frame.left = true; break;
                case 't': text->frame.top = true; break;
                case 'r': text->frame.right = true; break;
                case 'b': text->frame.bottom = true; break;
                default:
                    fail(UserText("[REP_ERR_BORDO]",
                                  "attribute \"frame\" of <text> takes \"all\" or the letters l, t, r, b"));
                }
            }
            text->frame.width = a.number("frameWidth", text->frame.width, 0, 50);
            text->frame.color = a.color("frameColor", Qt::black);
            text->format = a.text("format");
            text->padding = a.number("padding", text->padding, 0, 100);
            object = std::move(text);
        } else if (element == QLatin1String("line")) {
            auto line = std::make_unique<LineObject>();
            readGeometry(a, *line);
            line->width = a.number("lineWidth", line->width, 0, 50);
            line->color = a.color("color", Qt::black);
            line->style = Qt::PenStyle(a.choice("style", penStyles, int(Qt::SolidLine)));
            object = std::move(line);
        } else if (element == QLatin1String("shape")) {
            auto shape = std::make_unique<ShapeObject>();
            readGeometry(a, *shape);
            shape->shape = ShapeType(a.choice("shape", shapeTypes, int(ShapeType::Rectangle)));
            shape->lineWidth = a.number("lineWidth", shape->lineWidth, 0, 50);
            shape->color = a.color("color", Qt::black);
            shape->fill = a.color("fill", QColor());
            shape->radius = a.number("radius", shape->radius, 0, 1000);
            object = std::move(shape);
        } else if (element == QLatin1String("barcode")) {
            auto barcode = std::make_unique<BarcodeObject>();
            readGeometry(a, *barcode);
            barcode->type = BarcodeType(a.choice("type", barcodeTypes, int(BarcodeType::Ean13)));
            barcode->showText = a.flag("humanReadable", true);
            barcode->color = a.color("color", Qt::black);
            barcode->font.family = a.text("font", barcode->font.family);
            barcode->font.bold = a.flag("bold", false);
            object = std::move(barcode);
        } else if (element == QLatin1String("picture")) {
            auto picture = std::make_unique<PictureObject>();
            readGeometry(a, *picture);
            picture->keepAspect = a.flag("keepAspect", true);
            // A picture's element text is base64, not lines, so this branch closes its attributes
            // itself and returns before the common ending.
            a.finish();
            readPicture(*picture);
            return picture;
        } else {
            unknownElement();
        }
        // Comes before body(), which moves the stream on, so an unknown attribute is reported at
        // its own tag's line.
        a.finish();
        QString text = body();
        // Splitting an empty string would give one empty line, so the list is left empty instead.
        // The XML parser has already turned CR LF into LF, so splitting at LF is enough.
        if (!text.isEmpty())
            object->lines = text.split(QLatin1Char('\n'));
        return object;
    }

    // Limits are checked before the costlier work they guard: encoded length before decoding,
    // pixel size before reading the image. An element without data leaves data and image empty,
    // which is accepted.
    void readPicture(PictureObject& picture)
    {
        QString encoded = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkError();
        // Base64 spends 4 characters on 3 bytes, so a limit of 3000 bytes would allow 4000
        // characters, plus 16 of slack.
        if (encoded.size() > maxPictureBytes / 3 * 4 + 16)
            fail(UserText("[REP_ERR_IMMAGINE_GRANDE]", "the picture is larger than %1 MB",
                          {QString::number(maxPictureBytes >> 20)}));
        picture.data = QByteArray::fromBase64(encoded.toLatin1());
        if (picture.data.isEmpty())
            return;
        QBuffer buffer(&picture.data);
        QImageReader reader(&buffer);
        // In megabytes. It is a static setting of QImageReader, so it holds for later image
        // reading in the whole process.
        reader.setAllocationLimit(256);
        // Asked of the reader before the pixels are decoded; the size is invalid when the format
        // is not recognised or gives none.
        QSize size = reader.size();
        if (!size.isValid() || size.width() > 10000 || size.height() > 10000)
            fail(UserText("[REP_ERR_IMMAGINE_FORMATO]", "the picture is not an image this program can read"));
        picture.image = reader.read();
        if (picture.image.isNull())
            fail(UserText("[REP_ERR_IMMAGINE_LETTURA]", "the picture cannot be read: %1", {reader.errorString()}));
    }

    QXmlStreamReader m_xml;
    QString m_source;
};

// Rounds to hundredths and drops trailing zeros: 12.3456 gives "12.35" and 210 gives "210". It
// serves every number that goes through num(), font sizes and column counts included.
QString mm(double value) { return QString::number(std::round(value * 100) / 100, 'g', 12); }

// The counterpart of Reader. Its helpers skip a value equal to the fallback, so a fallback here
// must equal the one Reader uses for the same attribute. Changing a default in Template.h can also
// change the meaning of saved files that leave the attribute out.
class Writer {
public:
    // The byte array must outlive the Writer, which appends to it as it goes. The indentation is
    // whitespace between elements, which nextChild() passes over.
    explicit Writer(QByteArray* out) : m_xml(out)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
    }

    void write(const ReportTemplate& report)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("report"));
        // Written directly, not through a helper that may skip it, since read() refuses a template
        // without a version.
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(formatVersion));
        attr("title", report.title);
        for (const TemplatePage& page : report.pages)
            writePage(page);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // An empty and a null QString compare equal, so empty values are left out where no fallback is
    // given. With a non-empty fallback, an empty value differs and is written as name="".
    void attr(const char* name, const QString& value, const QString& fallback = {})
    {
        if (value != fallback)
            m_xml.writeAttribute(QLatin1String(name), value);
    }
    // Compares before rounding: 10.001 against 10 is written as "10", which reads back as the
    // fallback.
    void num(const char* name, double value, double fallback)
    {
        if (value != fallback)
            attr(name, mm(value));
    }
    void flag(const char* name, bool value, bool fallback)
    {
        if (value != fallback)
            attr(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // An invalid colour gets no attribute; for a fill, reading then gives an invalid colour again,
    // which means transparent.
    void color(const char* name, const QColor& value, const QColor& fallback)
    {
        if (value.isValid() && value != fallback)
            attr(name, value.name());
    }

    void writePage(const TemplatePage& page)
    {
        m_xml.writeStartElement(QStringLiteral("page"));
        attr("name", page.name);
        num("width", page.width, 210);
        num("height", page.height, 297);
        attr("orientation", page.landscape ? QStringLiteral("landscape") : QString());
        num("marginLeft", page.marginLeft, 10);
        num("marginTop", page.marginTop, 10);
        num("marginRight", page.marginRight, 10);
        num("marginBottom", page.marginBottom, 10);
        for (const auto& object : page.objects)
            writeObject(*object);
        m_xml.writeEndElement();
    }

    void geometry(const ReportObject& o)
    {
        attr("name", o.name);
        num("x", o.rect.x(), 0);
        num("y", o.rect.y(), 0);
        num("width", o.rect.width(), 0);
        num("height", o.rect.height(), 0);
    }

    // The casts rely on kind() naming the object's real class. Every case but Picture leaves its
    // element open for the shared ending, which writes the lines and closes it.
    void writeObject(const ReportObject& object)
    {
        switch (object.kind()) {
        case ObjectKind::Band: {
            const auto& band = static_cast<const BandObject&>(object);
            m_xml.writeStartElement(QStringLiteral("band"));
            attr("name", band.name);
            attr("type", nameOf(bandTypes, int(band.type)));
            num("y", band.rect.y(), 0);
            num("height", band.rect.height(), 0);
            attr("dataSet", band.dataSet);
            attr("range", band.currentRecordOnly ? QStringLiteral("current") : QString());
            attr("filter", band.filter);
            attr("filterCaption", band.filterCaption);
            attr("condition", band.condition);
            flag("newPage", band.newPage, false);
            flag("onFirstPage", band.onFirstPage, true);
            flag("repeat", band.repeat, false);
            num("columns", band.columns, 1);
            num("columnPitch", band.columnPitch, 0);
            break;
        }
        case ObjectKind::Text: {
            const auto& text = static_cast<const TextObject&>(object);
            const TextObject defaults;
            m_xml.writeStartElement(QStringLiteral("text"));
            geometry(text);
            attr("font", text.font.family, defaults.font.family);
            num("size", text.font.size, defaults.font.size);
            flag("bold", text.font.bold, false);
            flag("italic", text.font.italic, false);
            flag("underline", text.font.underline, false);
            color("color", text.color, Qt::black);
            color("fill", text.fill, QColor());
            attr("align", nameOf(hAligns, int(text.hAlign)), QStringLiteral("left"));
            attr("valign", nameOf(vAligns, int(text.vAlign)), QStringLiteral("top"));
            flag("wrap", text.wordWrap, true);
            flag("stretch", text.stretch, false);
            QString frame;
            if (text.frame.left)
                frame += QLatin1Char('l');
            if (text.frame.top)
                frame += QLatin1Char('t');
            if (text.frame.right)
                frame += QLatin1Char('r');
            if (text.frame.bottom)
                frame += QLatin1Char('b');
            // The letters were added in the order l, t, r, b, so all four sides together always
            // compare equal to "ltrb".
            attr("frame", frame == QLatin1String("ltrb") ? QStringLiteral("all") : frame);
            num("frameWidth", text.frame.width, defaults.frame.width);
            color("frameColor", text.frame.color, Qt::black);
            attr("format", text.format);
            num("padding", text.padding, defaults.padding);
            break;
        }
        case ObjectKind::Line: {
            const auto& line = static_cast<const LineObject&>(object);
            m_xml.writeStartElement(QStringLiteral("line"));
            geometry(line);
            num("lineWidth", line.width, LineObject().width);
            color("color", line.color, Qt::black);
            attr("style", nameOf(penStyles, int(line.style)), QStringLiteral("solid"));
            break;
        }
        case ObjectKind::Shape: {
            const auto& shape = static_cast<const ShapeObject&>(object);
            const ShapeObject defaults;
            m_xml.writeStartElement(QStringLiteral("shape"));
            geometry(shape);
            attr("shape", nameOf(shapeTypes, int(shape.shape)), QStringLiteral("rectangle"));
            num("lineWidth", shape.lineWidth, defaults.lineWidth);
            color("color", shape.color, Qt::black);
            color("fill", shape.fill, QColor());
            num("radius", shape.radius, defaults.radius);
            break;
        }
        case ObjectKind::Barcode: {
            const auto& barcode = static_cast<const BarcodeObject&>(object);
            const BarcodeObject defaults;
            m_xml.writeStartElement(QStringLiteral("barcode"));
            geometry(barcode);
            // No fallback is given, so "ean13" is written too, though Reader would assume it.
            attr("type", nameOf(barcodeTypes, int(barcode.type)));
            flag("humanReadable", barcode.showText, true);
            color("color", barcode.color, Qt::black);
            // Only the font's family and boldness are stored; its other fields come back as
            // defaults.
            attr("font", barcode.font.family, defaults.font.family);
            flag("bold", barcode.font.bold, false);
            break;
        }
        case ObjectKind::Picture: {
            const auto& picture = static_cast<const PictureObject&>(object);
            m_xml.writeStartElement(QStringLiteral("picture"));
            geometry(picture);
            flag("keepAspect", picture.keepAspect, true);
            if (!picture.data.isEmpty())
                m_xml.writeCharacters(QString::fromLatin1(picture.data.toBase64()));
            // Closed here, so a picture's lines are not written: Reader would take them for
            // base64.
            m_xml.writeEndElement();
            return;
        }
        }
        if (!object.lines.isEmpty())
            m_xml.writeCharacters(object.lines.join(QLatin1Char('\n')));
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

}

ReportTemplate parse(const QByteArray& xml, const QString& sourceName) { return Reader(xml, sourceName).read(); }

ReportTemplate load(const QString& path)
{
    QFile file;
    RegularFile::openOrThrow(file, path);
    // Checked before readAll(), so that a file over the limit is not brought into memory.
    if (file.size() > maxFileBytes)
        throw AppError(UserText("[REP_ERR_MODELLO_GRANDE]", "Report template \"%1\" is larger than %2 MB",
                                {path, QString::number(maxFileBytes >> 20)}));
    const QByteArray bytes = file.readAll();
    // Asked before parsing, so the user is told to redraw the template rather than shown an XML
    // error.
    if (WindowsTemplate::startsLikeOne(bytes))
        throw AppError(UserText("[REP_ERR_MODELLO_WINDOWS]",
                                "Report template \"%1\" was made for the Windows program "
                                "and cannot be read here: it must be redrawn in the designer",
                                {path}));
    return parse(bytes, path);
}

QByteArray serialize(const ReportTemplate& report)
{
    QByteArray out;
    Writer(&out).write(report);
    // The writer escapes double quotes in element text too; put them back there
    // so texts such as [Schede."Descrizione"] read as written. Element text lies
    // between a '>' and the next '<', which never occur unescaped elsewhere.
    QByteArray readable;
    readable.reserve(out.size());
    // True from a '>' to the next '<', thus outside tags, where a quote needs no escaping; inside
    // attribute values the escaped form stays.
    bool inText = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char c = out.at(i);
        if (c == '>' || c == '<')
            inText = c == '>';
        // A text that itself reads "&quot;" was written as "&amp;quot;", does not match here and
        // is kept. The 5 plus the loop's own step pass over the six characters.
        if (inText && c == '&' && out.mid(i, 6) == "&quot;") {
            readable += '"';
            i += 5;
            continue;
        }
        readable += c;
    }
    return readable;
}

// The whole text is built in memory before writeFileSafely() is called, so a failure while
// serialising leaves the file untouched.
void save(const ReportTemplate& report, const QString& path)
{
    // A short write (a full disk) must fail too, or the old file would be
    // replaced by a cut one.
    writeFileSafely(path, serialize(report));
}

}
