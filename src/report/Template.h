#pragma once
#include "core/UserText.h"
// The template model: what a designer edits and a "*.frf" file stores. All
// geometry is in millimetres from the top-left corner of the paper.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

enum class ObjectKind { Band, Text, Line, Shape, Picture, Barcode };
enum class BandType { ReportTitle, PageHeader, GroupHeader, MasterData, GroupFooter, PageFooter, ReportSummary };
enum class ShapeType { Rectangle, RoundRect, Ellipse, DiagonalDown, DiagonalUp };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class BarcodeType { Ean13, Ean8, UpcA, Code128, Qr };

struct FontStyle {
    QString family = QStringLiteral("DejaVu Sans"); // a comma-separated list of families, first found wins
    double size = 10;                               // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle&) const = default;
};

struct FrameStyle {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

class ReportObject {
public:
    virtual ~ReportObject() = default;
    virtual ObjectKind kind() const = 0;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    // The text as one string, CR LF after every line; setText splits at CR, LF
    // or CR LF (a final line break adds no empty line).
    QString text() const;
    void setText(const QString& text);

    QString name;
    QRectF rect; // mm, paper coordinates
    QStringList lines;
};

class BandObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Band; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<BandObject>(*this); }

    BandType type = BandType::MasterData;
    QString dataSet;                // master data: "Schede" or "MainForm.Schede"; empty prints once
    bool currentRecordOnly = false; // master data: the dataset's current row only
    QString filter;                 // master data: rows for which it is false are left out
    QString filterCaption;          // master data: the filter in words, added to the printout's [SELECTION]
    QString condition;              // group header: a new group starts when its value changes
    bool newPage = false;           // start the band on a new page (not when already at the top)
    bool onFirstPage = true;        // page header, page footer: also on the first page
    bool repeat = false;            // group header: printed again at the top of a page its group runs on to
    // Master data: rows side by side, `columns` across, each `columnPitch`
    // mm right of the one before (a sheet of labels), before the next line.
    int columns = 1;
    double columnPitch = 0;
};

class TextObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Text; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<TextObject>(*this); }

    FontStyle font;
    QColor color = Qt::black;
    QColor fill; // invalid: transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false; // grow downwards to hold the whole text
    FrameStyle frame;
    QString format;       // display format of every expression in the text
    double padding = 0.5; // mm inside the frame
};

class LineObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Line; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<LineObject>(*this); }
    // Drawn from rect's top-left to its bottom-right corner.
    double width = 0.3;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
};

class ShapeObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Shape; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ShapeObject>(*this); }
    ShapeType shape = ShapeType::Rectangle;
    double lineWidth = 0.3;
    QColor color = Qt::black;
    QColor fill;
    double radius = 3; // round rectangle corners, mm
};

class PictureObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Picture; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<PictureObject>(*this); }
    QByteArray data; // the image file's bytes (PNG, JPEG)
    QImage image;    // decoded from data
    bool keepAspect = true;
};

// A bar code or QR code of the value its text gives (a field, an expression
// or plain text, as in a text object), drawn to fill its rectangle: a linear
// code stretched across it, a QR code square in its middle.
class BarcodeObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Barcode; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<BarcodeObject>(*this); }
    BarcodeType type = BarcodeType::Ean13;
    bool showText = true; // the digits under a linear code
    QColor color = Qt::black;
    FontStyle font; // of those digits; the size follows the bars' height
};

class TemplatePage {
public:
    TemplatePage() = default;
    TemplatePage(const TemplatePage& other);
    TemplatePage& operator=(const TemplatePage& other);
    TemplatePage(TemplatePage&&) = default;
    TemplatePage& operator=(TemplatePage&&) = default;

    int objectCount() const { return int(objects.size()); }
    ReportObject* object(int index) const { return objects.at(size_t(index)).get(); }
    ReportObject* find(const QString& name) const;
    QSizeF paperSize() const { return landscape ? QSizeF(height, width) : QSizeF(width, height); }

    QString name;
    double width = 210, height = 297; // portrait sense
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    std::vector<std::unique_ptr<ReportObject>> objects;
};

// An ordered list of pages; each page is run in turn when the report is prepared.
class ReportTemplate {
public:
    int pageCount() const { return int(pages.size()); }
    TemplatePage& page(int index) { return pages.at(size_t(index)); }
    const TemplatePage& page(int index) const { return pages.at(size_t(index)); }
    // What the printout is called: the title of its PDF and the name its
    // exports are offered under. Empty: the template file's name serves.
    QString title;
    std::vector<TemplatePage> pages;
};

QString bandTypeName(BandType type);
// The places of a sheet of labels: the first page's master data band of
// several columns, times the lines of it the page holds; 0 for a printout
// that is no sheet of labels.
int labelPlaces(const ReportTemplate& report);
// The band's kind as the designer shows it.
UserText bandTypeCaption(BandType type);

}
