/*
 * Builds the designer's property panel once, with a group of controls for each sort of object it
 * can edit, and keeps it in step with the document's selection. Values travel in a circle:
 * refresh() copies the primary object's properties into the controls, and a user's edit goes from
 * a control's signal through apply() to the document, which writes it to the selected objects. The
 * document's signals then bring refresh() back. The shared flag m_refreshing breaks the circle,
 * because filling a check box or spin box emits the same signal as a user's edit. m_cursorPlaced
 * remembers whether the text box has had the focus since the selection last changed, and
 * insertIntoText() depends on it.
 */
#include "report_ui/DesignerProperties.h"

#include "os/FileDialogs.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "report/TemplateFile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// The cast rests on the kind() tag alone, and any other kind gives null. The setters below lean on
// that null: with a text and a line selected together, pressing Bold reaches both objects but
// changes only the text.
TextObject* asText(ReportObject& o) { return o.kind() == ObjectKind::Text ? static_cast<TextObject*>(&o) : nullptr; }
BandObject* asBand(ReportObject& o) { return o.kind() == ObjectKind::Band ? static_cast<BandObject*>(&o) : nullptr; }
LineObject* asLine(ReportObject& o) { return o.kind() == ObjectKind::Line ? static_cast<LineObject*>(&o) : nullptr; }
ShapeObject* asShape(ReportObject& o)
{
    return o.kind() == ObjectKind::Shape ? static_cast<ShapeObject*>(&o) : nullptr;
}
PictureObject* asPicture(ReportObject& o)
{
    return o.kind() == ObjectKind::Picture ? static_cast<PictureObject*>(&o) : nullptr;
}
BarcodeObject* asBarcode(ReportObject& o)
{
    return o.kind() == ObjectKind::Barcode ? static_cast<BarcodeObject*>(&o) : nullptr;
}

// Splits through a scratch object's own setText, so that the lines written on typing and the lines
// compared in refresh() come from one and the same rule. A second way of splitting could make the
// two differ for equal text, and refresh() would then reset the box while the user types.
QStringList linesOf(const QString& text)
{
    TextObject scratch;
    scratch.setText(text);
    return scratch.lines;
}

// Setting the index from code does not emit activated, the signal the panel's combo boxes listen
// to, so filling them here never looks like a user's choice.
void setCombo(QComboBox* box, int index)
{
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

// The tolerance skips needless updates. The box rounds to its own decimals: 12.34 in a box with
// one decimal shows 12.3, and the object keeps 12.34 until the user really edits the value.
void setValue(QDoubleSpinBox* box, double value)
{
    if (std::abs(box->value() - value) > 1e-9)
        box->setValue(value);
}

}

// Holds the document by reference, so the document must outlive the panel. build() has to run
// before the first refresh(), which uses the controls without checking that they exist; the
// closing refresh() gives the panel its state before any signal has arrived.
DesignerProperties::DesignerProperties(DesignerDocument& document, QStringList dataSetNames, DesignerText text,
                                       QWidget* parent)
    : QScrollArea(parent), m_document(document), m_dataSets(std::move(dataSetNames)), m_text(std::move(text))
{
    setObjectName(QStringLiteral("designerProperties"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    build();
    connect(&m_document, &DesignerDocument::selectionChanged, this, [this] {
        // The cursor in the text box belonged to the object selected before. A change of content,
        // by contrast, leaves the flag alone, so several fields can be inserted one after the
        // other.
        m_cursorPlaced = false;
        refresh();
    });
    connect(&m_document, &DesignerDocument::contentChanged, this, &DesignerProperties::refresh);
    refresh();
}

// Hands back two things: the box as the result and its form layout through the reference
// parameter. Callers keep the form in a member only where refresh() has to show and hide single
// rows.
QGroupBox* DesignerProperties::group(const char* name, const QString& title, QFormLayout*& form)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(QLatin1String(name));
    form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// The common way from a control to the document. It does nothing while refresh() fills the
// controls or when nothing is selected; otherwise the setter runs on each selected object, not
// just the primary one shown. The setter's result is not used, so returning false does not hold a
// change back. Callers pass lambdas that capture locals by reference, which is sound only as long
// as changeEach() runs them before it returns.
void DesignerProperties::apply(Key key, const QString& label, const std::function<bool(int, ReportObject&)>& set)
{
    if (m_refreshing || m_document.selection().isEmpty())
        return;
    m_document.changeEach(
        m_document.selection(), [&set](int index, ReportObject& o) { set(index, o); }, label, key);
}

QDoubleSpinBox* DesignerProperties::millimetreBox(const char* name, double minimum, double maximum, bool fine)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setDecimals(fine ? 2 : 1);
    box->setSingleStep(fine ? 0.1 : 1);
    box->setSuffix(QStringLiteral(" mm"));
    // Without keyboard tracking valueChanged waits for Enter, a step or the loss of focus. Typing
    // 120 therefore moves the object once, not first to 1 and then to 12.
    box->setKeyboardTracking(false);
    box->setAccelerated(true);
    return box;
}

// Ties a millimetre box to a setter under one key. Only the two thickness keys get the fine box
// with two decimals and steps of 0.1, since a thickness such as 0.25 mm would not fit in one
// decimal; positions and sizes step by whole millimetres.
QDoubleSpinBox* DesignerProperties::millimetres(const char* name, double minimum, double maximum, Key key,
                                                std::function<void(int, ReportObject&, double)> set)
{
    QDoubleSpinBox* box = millimetreBox(name, minimum, maximum, key == FrameWidth || key == LineWidth);
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, key, set](double value) {
        apply(key, m_text("[DES_MODIFICA]", "Change"), [&](int index, ReportObject& o) {
            set(index, o, value);
            return true;
        });
    });
    return box;
}

// A combo box that also accepts free text. NoInsert keeps typed entries out of the list, so it
// goes on offering just the items given here. The setter receives trimmed text, which may be
// empty; each setter decides whether empty is a value or is to be ignored.
QComboBox* DesignerProperties::editableList(const char* name, const QStringList& items, Key key,
                                            std::function<void(ReportObject&, const QString&)> set)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // The text is taken when an entry is chosen or the typing ends.
    auto take = [this, box, key, set] {
        const QString text = box->currentText().trimmed();
        apply(key, m_text("[DES_MODIFICA]", "Change"), [&](int, ReportObject& o) {
            set(o, text);
            return true;
        });
    };
    // Choosing an entry and leaving the line edit can both reach take for one edit, so a setter
    // must bear being given the same text twice.
    connect(box, &QComboBox::activated, this, take);
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, take);
    return box;
}

// toggled fires for setChecked() from code as well as for a click, so these boxes depend on the
// m_refreshing test in apply().
QCheckBox* DesignerProperties::check(const char* name, const QString& text, Key key,
                                     std::function<void(ReportObject&, bool)> set)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    connect(box, &QCheckBox::toggled, this, [this, key, set](bool on) {
        apply(key, m_text("[DES_MODIFICA]", "Change"), [&](int, ReportObject& o) {
            set(o, on);
            return true;
        });
    });
    return box;
}

// Paints the swatch and also stores the colour in the button's "colour" property, from which the
// click handler takes the dialog's starting colour. The two must be set together, or the dialog
// would open on a colour other than the one shown. An invalid colour means none and is drawn as a
// white field with a red diagonal.
void DesignerProperties::showColour(QToolButton* button, const QColor& colour)
{
    QPixmap swatch(28, 14);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    if (colour.isValid()) {
        painter.setBrush(colour);
        // The outline is drawn one pixel beyond the rectangle's width and height. On the 28 by 14
        // swatch the rectangle is cut to 27 by 13, so that the right and bottom edges fall on the
        // last column and row instead of outside.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    } else {
        painter.setBrush(Qt::white);
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::red, 1.5));
        painter.drawLine(swatch.rect().bottomLeft(), swatch.rect().topRight());
    }
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setProperty("colour", colour);
}

// The button does not repaint itself after a choice: the colour goes to the document, and
// refresh() puts the new swatch on it. With allowNone a small menu is added that sends an invalid
// QColor, which the setters store as it is.
QToolButton* DesignerProperties::colourButton(const char* name, bool allowNone, Key key,
                                              std::function<void(ReportObject&, QColor)> set)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setToolTip(m_text("[DES_SCEGLI_COLORE]", "Choose a colour"));
    auto put = [this, key, set](const QColor& colour) {
        apply(key, m_text("[DES_MODIFICA]", "Change"), [&](int, ReportObject& o) {
            set(o, colour);
            return true;
        });
    };
    connect(button, &QToolButton::clicked, this, [this, button, put] {
        // An invalid colour, meaning none, would give the dialog nothing to start from, so it
        // opens on white. Cancelling leaves the objects as they were.
        const QColor current = button->property("colour").value<QColor>();
        QColorDialog dialog(current.isValid() ? current : QColor(Qt::white), this);
        dialog.setWindowTitle(m_text("[DES_SCEGLI_COLORE]", "Choose a colour"));
        if (Modal::run(dialog) == QDialog::Accepted && dialog.selectedColor().isValid())
            put(dialog.selectedColor());
    });
    if (allowNone) {
        auto* menu = new QMenu(button);
        QAction* none = menu->addAction(m_text("[DES_NESSUN_COLORE]", "None (transparent)"));
        // The entry's name is derived from the button's, so the one under propFill is found as
        // propFillNone.
        none->setObjectName(QLatin1String(name) + QStringLiteral("None"));
        connect(none, &QAction::triggered, this, [put] { put(QColor()); });
        button->setMenu(menu);
        // With this mode a click on the button's face still opens the colour dialog, and only the
        // arrow beside it opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return button;
}

// The order of the calls is the order of the groups from top to bottom. All of them are created
// here, and refresh() later shows the ones that suit the selected object.
void DesignerProperties::build()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    addStartHints(layout);
    layout->addWidget(buildGeometryGroup());
    layout->addWidget(buildTextGroup());
    layout->addWidget(buildDrawingGroup());
    layout->addWidget(buildPictureGroup());
    layout->addWidget(buildBarcodeGroup());
    layout->addWidget(buildBandGroup());
    layout->addStretch(1);
    // The panel is narrow: lists give up width rather than push it wider.
    for (QComboBox* box : content->findChildren<QComboBox*>()) {
        // Sizes a list by its minimum contents length instead of its longest entry, so a long font
        // name cannot widen the panel. Taking the larger of the two lengths keeps the 12
        // characters asked for the font list, while lists that set nothing get 6. The loop has to
        // come after the groups are in the layout, because it finds the lists as children of
        // content.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(std::max(box->minimumContentsLength(), 6));
    }
    // The minimum width is measured while no group has been hidden yet. After the first refresh()
    // the hidden groups would no longer count, and the panel could turn out too narrow for one
    // that appears later.
    setWidget(content);
    // Wide enough for every group, so nothing is cut at the right.
    setMinimumWidth(content->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

// With nothing selected: where to begin.
void DesignerProperties::addStartHints(QVBoxLayout* layout)
{
    // The hint and the two buttons below stand outside the groups because refresh() shows them in
    // the opposite case, when there is no primary object.
    m_hint = new QLabel(m_text("[DES_SUGG_INIZIO]",
                               "Click a text, line or band on the page to change it. Add new ones from the Insert menu "
                               "or the tool bar, or drag a field from the list below onto the page."));
    m_hint->setObjectName(QStringLiteral("propHint"));
    m_hint->setWordWrap(true);
    m_hint->setMargin(6);
    layout->addWidget(m_hint);
    // One container for both buttons, so a single setVisible() shows or hides the pair.
    m_blankButtons = new QWidget;
    auto* blank = new QVBoxLayout(m_blankButtons);
    blank->setContentsMargins(6, 0, 6, 0);
    auto* pageButton = new QPushButton(m_text("[DES_IMPOSTA_PAGINA]", "Page settings…"));
    pageButton->setObjectName(QStringLiteral("btnPageSettings"));
    auto* reportButton = new QPushButton(m_text("[DES_IMPOSTA_REPORT]", "Report settings…"));
    reportButton->setObjectName(QStringLiteral("btnReportSettings"));
    blank->addWidget(pageButton);
    blank->addWidget(reportButton);
    layout->addWidget(m_blankButtons);
    // The panel opens no settings dialog itself; it passes the click on as its own signal for the
    // owner to answer.
    connect(pageButton, &QPushButton::clicked, this, &DesignerProperties::pageSettingsRequested);
    connect(reportButton, &QPushButton::clicked, this, &DesignerProperties::reportSettingsRequested);
}

// Position and size apply to any kind of object. The form is kept in a member because refresh()
// hides the left and width rows for a band. Left, width and height use the common helper, while
// the top box is wired by hand, since moving a band also moves objects that are not selected.
QGroupBox* DesignerProperties::buildGeometryGroup()
{
    const QString change = changeCaption();
    m_geometryGroup = group("groupGeometry", m_text("[DES_POSIZIONE]", "Position and size"), m_geometryForm);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("propName"));
    connect(m_name, &QLineEdit::editingFinished, this, [this, change] {
        const QString name = m_name->text().trimmed();
        // A name is given to one object at a time and may not be empty. In either case refresh()
        // puts the stored name back into the box, so a rejected entry does not stay visible.
        if (name.isEmpty() || m_document.selection().size() != 1) {
            refresh();
            return;
        }
        apply(Name, change, [&](int, ReportObject& o) {
            o.name = name;
            return true;
        });
    });
    // An edit sets the same absolute position on all selected objects and does not shift them by a
    // common distance: typing 20 lines up their left edges at 20 mm. The range starts below zero,
    // so a position left of the origin can be shown and entered.
    m_x = millimetres("propX", -1000, TemplateFile::maxPaperMm, X,
                      [](int, ReportObject& o, double v) { o.rect.moveLeft(v); });
    m_y = millimetreBox("propY", -1000, TemplateFile::maxPaperMm, false);
    connect(m_y, &QDoubleSpinBox::valueChanged, this, [this, change](double value) {
        // This handler calls changeEach() directly, so it needs its own test of the flag that
        // apply() makes for the others. Without it, showing a band's position could move the
        // objects lying in it.
        if (m_refreshing)
            return;
        // A band takes the objects that lie in it along.
        const QList<int> selected = m_document.selection();
        // Maps each object taken along to the distance it must move. With a band at 40 mm and 55
        // typed, an unselected text at 47 is entered with 15 and ends at 62, while a text that is
        // itself selected is left out and goes straight to 55. The distances are worked out before
        // changeEach() runs, because afterwards the band's old position is gone. An object found
        // in two selected bands is held once, with the distance entered last.
        QHash<int, double> carried;
        for (int index : selected)
            if (m_document.object(index)->kind() == ObjectKind::Band)
                for (int inside : m_document.objectsInBand(index))
                    if (!selected.contains(inside))
                        carried.insert(inside, value - m_document.object(index)->rect.y());
        m_document.changeEach(
            selected + carried.keys(),
            [&](int index, ReportObject& o) {
                if (carried.contains(index))
                    o.rect.translate(0, carried.value(index));
                else
                    o.rect.moveTop(value);
            },
            change, Y);
    });
    // A band is passed over even in a mixed selection, so setting the width of the texts leaves
    // the bands as they are.
    m_width = millimetres("propWidth", 0, TemplateFile::maxPaperMm, Width, [](int, ReportObject& o, double v) {
        if (o.kind() != ObjectKind::Band)
            o.rect.setWidth(v);
    });
    // A band never becomes lower than 1 mm: typing 0 gives it 1. Other objects may go down to 0,
    // as a level line needs.
    m_height = millimetres("propHeight", 0, TemplateFile::maxPaperMm, Height, [](int, ReportObject& o, double v) {
        o.rect.setHeight(o.kind() == ObjectKind::Band ? std::max(1.0, v) : v);
    });
    m_geometryForm->addRow(m_text("[DES_NOME]", "Name"), m_name);
    m_geometryForm->addRow(m_text("[DES_SINISTRA]", "From left"), m_x);
    m_geometryForm->addRow(m_text("[DES_ALTO]", "From top"), m_y);
    m_geometryForm->addRow(m_text("[DES_LARGHEZZA]", "Width"), m_width);
    m_geometryForm->addRow(m_text("[DES_ALTEZZA]", "Height"), m_height);
    return m_geometryGroup;
}

// The form stays local because no row of this group is hidden later. The order of the calls is the
// order of the rows.
QGroupBox* DesignerProperties::buildTextGroup()
{
    QFormLayout* form = nullptr;
    m_textGroup = group("groupText", m_text("[DES_TESTO]", "Text"), form);
    addTextBody(form);
    addFontRows(form);
    addAlignmentRows(form);
    addFrameRows(form);
    addFormatRow(form);
    return m_textGroup;
}

void DesignerProperties::addTextBody(QFormLayout* form)
{
    const QString change = changeCaption();
    m_body = new QPlainTextEdit;
    m_body->setObjectName(QStringLiteral("propText"));
    // Tab moves on to the next control instead of putting a tab character into the text.
    m_body->setTabChangesFocus(true);
    // Lets eventFilter() see when this box gains the focus, which is how insertIntoText() knows
    // that the user has chosen a place in it.
    m_body->installEventFilter(this);
    m_body->setFixedHeight(72);
    m_body->setToolTip(m_text(
        "[DES_SUGG_TESTO]",
        "What the text prints. A field or an expression goes in square brackets, e.g. [Schede.\"Descrizione\"]."));
    // Runs on each keystroke, so the page follows the typing, and also when refresh() replaces the
    // text; apply() drops the latter.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this, change] {
        const QStringList lines = linesOf(m_body->toPlainText());
        apply(TextBody, change, [&](int, ReportObject& o) {
            // The kind is tested because lines belongs to the common base, and a bar code keeps
            // its content there too. Without the test, typing a text would overwrite the code of a
            // bar code selected along with it.
            if (o.kind() == ObjectKind::Text)
                o.lines = lines;
            return true;
        });
    });
    form->addRow(m_body);
}

void DesignerProperties::addFontRows(QFormLayout* form)
{
    const QString change = changeCaption();
    // An empty entry is ignored, so clearing the box does not leave the object without a typeface.
    m_family = editableList("propFont", QFontDatabase::families(), Family, [](ReportObject& o, const QString& family) {
        if (auto* t = asText(o); t && !family.isEmpty())
            t->font.family = family;
    });
    m_family->setMinimumContentsLength(12);
    m_family->setToolTip(
        m_text("[DES_SUGG_FONT]", "The typeface; several names separated by commas, the first one found is used"));
    form->addRow(m_text("[DES_CARATTERE]", "Font"), m_family);

    m_size = new QDoubleSpinBox;
    m_size->setObjectName(QStringLiteral("propFontSize"));
    m_size->setRange(1, 400);
    m_size->setDecimals(1);
    m_size->setSingleStep(0.5);
    m_size->setSuffix(QStringLiteral(" pt"));
    m_size->setKeyboardTracking(false);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, [this, change](double value) {
        apply(Size, change, [&](int, ReportObject& o) {
            if (auto* t = asText(o))
                t->font.size = value;
            return true;
        });
    });
    // The pointer to member picks the flag that a button switches, so one lambda serves all three.
    // The same key decides how the button's own letter is drawn, and a key other than these three
    // would leave the letter plain.
    auto styleButton = [this, change](const char* name, const QString& letter, const QString& tip, Key key,
                                      bool FontStyle::*member) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(letter);
        b->setToolTip(tip);
        b->setCheckable(true);
        QFont f = b->font();
        f.setBold(key == Bold);
        f.setItalic(key == Italic);
        f.setUnderline(key == Underline);
        b->setFont(f);
        connect(b, &QToolButton::toggled, this, [this, change, key, member](bool on) {
            apply(key, change, [&](int, ReportObject& o) {
                if (auto* t = asText(o))
                    t->font.*member = on;
                return true;
            });
        });
        return b;
    };
    m_bold = styleButton("propBold", QStringLiteral("B"), m_text("[DES_GRASSETTO]", "Bold"), Bold, &FontStyle::bold);
    m_italic = styleButton("propItalic", QStringLiteral("I"), m_text("[DES_CORSIVO]", "Italic"), Italic,
                           &FontStyle::italic);
    m_underline = styleButton("propUnderline", QStringLiteral("U"), m_text("[DES_SOTTOLINEATO]", "Underline"),
                              Underline, &FontStyle::underline);
    m_colour = colourButton("propColor", false, Colour, [](ReportObject& o, QColor c) {
        if (auto* t = asText(o))
            t->color = c;
    });
    m_colour->setToolTip(m_text("[DES_COLORE_TESTO]", "Text colour"));
    // Unlike the text colour, the background may be none; the setter then stores an invalid
    // colour.
    m_fill = colourButton("propFill", true, Fill, [](ReportObject& o, QColor c) {
        if (auto* t = asText(o))
            t->fill = c;
    });
    m_fill->setToolTip(m_text("[DES_SFONDO]", "Background"));
    auto* styleRow = new QHBoxLayout;
    styleRow->setSpacing(2);
    for (QToolButton* b : {m_bold, m_italic, m_underline, m_colour})
        styleRow->addWidget(b);
    styleRow->addStretch(1);
    form->addRow(m_text("[DES_DIMENSIONE]", "Size"), m_size);
    form->addRow(m_text("[DES_STILE]", "Style"), styleRow);
    form->addRow(m_text("[DES_SFONDO]", "Background"), m_fill);
}

void DesignerProperties::addAlignmentRows(QFormLayout* form)
{
    const QString change = changeCaption();
    m_hAlign = new QComboBox;
    m_hAlign->setObjectName(QStringLiteral("propAlign"));
    m_hAlign->addItems({m_text("[DES_ALLINEA_SINISTRA]", "Left"), m_text("[DES_ALLINEA_CENTRO]", "Centre"),
                        m_text("[DES_ALLINEA_DESTRA]", "Right")});
    // The index is cast straight to HAlign, and refresh() casts it back, so the entries must stand
    // in the order of the enum's values. Inserting or sorting entries would silently change what a
    // choice means.
    connect(m_hAlign, &QComboBox::activated, this, [this, change](int index) {
        apply(HAlignment, change, [&](int, ReportObject& o) {
            if (auto* t = asText(o))
                t->hAlign = HAlign(index);
            return true;
        });
    });
    m_vAlign = new QComboBox;
    m_vAlign->setObjectName(QStringLiteral("propVAlign"));
    m_vAlign->addItems({m_text("[DES_ALLINEA_ALTO]", "Top"), m_text("[DES_ALLINEA_MEZZO]", "Middle"),
                        m_text("[DES_ALLINEA_BASSO]", "Bottom")});
    // The same holds here for VAlign and the order of its entries.
    connect(m_vAlign, &QComboBox::activated, this, [this, change](int index) {
        apply(VAlignment, change, [&](int, ReportObject& o) {
            if (auto* t = asText(o))
                t->vAlign = VAlign(index);
            return true;
        });
    });
    auto* alignRow = new QHBoxLayout;
    alignRow->addWidget(m_hAlign, 1);
    alignRow->addWidget(m_vAlign, 1);
    form->addRow(m_text("[DES_ALLINEAMENTO]", "Alignment"), alignRow);

    m_wrap = check("propWordWrap", m_text("[DES_A_CAPO]", "Wrap long lines"), Wrap, [](ReportObject& o, bool on) {
        if (auto* t = asText(o))
            t->wordWrap = on;
    });
    m_stretch = check("propStretch", m_text("[DES_ESTENDI]", "Grow to fit the text"), Stretch,
                      [](ReportObject& o, bool on) {
                          if (auto* t = asText(o))
                              t->stretch = on;
                      });
    form->addRow(m_wrap);
    form->addRow(m_stretch);
}

void DesignerProperties::addFrameRows(QFormLayout* form)
{
    // The four sides differ only in the flag they switch and share the one key Frame, so the
    // document is told of the same kind of change whichever side is ticked.
    auto frameSide = [this](const char* name, const QString& caption, bool FrameStyle::*side) {
        return check(name, caption, Frame, [side](ReportObject& o, bool on) {
            if (auto* t = asText(o))
                t->frame.*side = on;
        });
    };
    m_frameLeft = frameSide("propFrameLeft", m_text("[DES_BORDO_SINISTRO]", "Left"), &FrameStyle::left);
    m_frameTop = frameSide("propFrameTop", m_text("[DES_BORDO_ALTO]", "Top"), &FrameStyle::top);
    m_frameRight = frameSide("propFrameRight", m_text("[DES_BORDO_DESTRO]", "Right"), &FrameStyle::right);
    m_frameBottom = frameSide("propFrameBottom", m_text("[DES_BORDO_BASSO]", "Bottom"), &FrameStyle::bottom);
    auto* frameGrid = new QGridLayout;
    frameGrid->setContentsMargins(0, 0, 0, 0);
    frameGrid->addWidget(m_frameLeft, 0, 0);
    frameGrid->addWidget(m_frameTop, 0, 1);
    frameGrid->addWidget(m_frameRight, 1, 0);
    frameGrid->addWidget(m_frameBottom, 1, 1);
    form->addRow(m_text("[DES_BORDO]", "Frame"), frameGrid);
    // The thickness is stored apart from the sides, so it can be set while no side is ticked and
    // is kept when all sides are switched off.
    m_frameWidth = millimetres("propFrameWidth", 0, 50, FrameWidth, [](int, ReportObject& o, double v) {
        if (auto* t = asText(o))
            t->frame.width = v;
    });
    m_frameColour = colourButton("propFrameColor", false, FrameColour, [](ReportObject& o, QColor c) {
        if (auto* t = asText(o))
            t->frame.color = c;
    });
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(m_frameWidth, 1);
    frameRow->addWidget(m_frameColour);
    form->addRow(m_text("[DES_SPESSORE]", "Thickness"), frameRow);
}

void DesignerProperties::addFormatRow(QFormLayout* form)
{
    // The list is only a set of suggestions, as other formats can be typed. The first entry is
    // empty, and the setter stores an empty text as well, so a format can be taken away again; the
    // font list, in contrast, ignores an empty entry.
    m_format = editableList("propFormat",
                            {QString(), QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00;;#"), QStringLiteral("0"),
                             QStringLiteral("dd/MM/yyyy"), QStringLiteral("d MMMM yyyy")},
                            Format, [](ReportObject& o, const QString& format) {
                                if (auto* t = asText(o))
                                    t->format = format;
                            });
    m_format->setToolTip(m_text(
        "[DES_SUGG_FORMATO]",
        "How numbers and dates are printed: #,##0.00 two decimals; #,##0.00;;# nothing for zero; dd/MM/yyyy a date"));
    form->addRow(m_text("[DES_FORMATO]", "Number format"), m_format);
}

// Lines and shapes.
QGroupBox* DesignerProperties::buildDrawingGroup()
{
    const QString change = changeCaption();
    // Lines and shapes share this group, and refresh() hides the rows that do not apply, for which
    // the form is kept in a member.
    m_drawingGroup = group("groupDrawing", m_text("[DES_DISEGNO]", "Line and fill"), m_drawingForm);
    m_shape = new QComboBox;
    m_shape->setObjectName(QStringLiteral("propShape"));
    m_shape->addItems({m_text("[DES_RETTANGOLO]", "Rectangle"),
                       m_text("[DES_RETTANGOLO_ARROTONDATO]", "Rounded rectangle"), m_text("[DES_ELLISSE]", "Ellipse"),
                       m_text("[DES_DIAGONALE_GIU]", "Diagonal down"), m_text("[DES_DIAGONALE_SU]", "Diagonal up")});
    // Here too the index is the enum's value, so the entries must follow the order of ShapeType.
    connect(m_shape, &QComboBox::activated, this, [this, change](int index) {
        apply(ShapeKind, change, [&](int, ReportObject& o) {
            if (auto* s = asShape(o))
                s->shape = ShapeType(index);
            return true;
        });
    });
    // An object is either a line or a shape, so at most one of the two casts succeeds for it. In a
    // mixed selection one edit sets the thickness of both kinds; the colour below works the same
    // way.
    m_lineWidth = millimetres("propLineWidth", 0, 50, LineWidth, [](int, ReportObject& o, double v) {
        if (auto* l = asLine(o))
            l->width = v;
        if (auto* s = asShape(o))
            s->lineWidth = v;
    });
    m_lineColour = colourButton("propLineColor", false, LineColour, [](ReportObject& o, QColor c) {
        if (auto* l = asLine(o))
            l->color = c;
        if (auto* s = asShape(o))
            s->color = c;
    });
    // Each entry carries its pen style as data, so the order here is free, unlike that of the
    // shape list. refresh() looks a style up by that data and shows the first entry for a style
    // not listed.
    m_lineStyle = new QComboBox;
    m_lineStyle->setObjectName(QStringLiteral("propLineStyle"));
    m_lineStyle->addItem(m_text("[DES_CONTINUA]", "Solid"), int(Qt::SolidLine));
    m_lineStyle->addItem(m_text("[DES_TRATTEGGIATA]", "Dashed"), int(Qt::DashLine));
    m_lineStyle->addItem(m_text("[DES_PUNTEGGIATA]", "Dotted"), int(Qt::DotLine));
    connect(m_lineStyle, &QComboBox::activated, this, [this, change](int index) {
        const auto style = Qt::PenStyle(m_lineStyle->itemData(index).toInt());
        apply(LineStyle, change, [&](int, ReportObject& o) {
            if (auto* l = asLine(o))
                l->style = style;
            return true;
        });
    });
    m_shapeFill = colourButton("propShapeFill", true, ShapeFill, [](ReportObject& o, QColor c) {
        if (auto* s = asShape(o))
            s->fill = c;
    });
    // Stored on any selected shape, though refresh() shows the row only when the primary one is a
    // rounded rectangle. Changing the form and back again keeps the radius.
    m_radius = millimetres("propRadius", 0, 1000, Radius, [](int, ReportObject& o, double v) {
        if (auto* s = asShape(o))
            s->radius = v;
    });
    m_drawingForm->addRow(m_text("[DES_FORMA]", "Shape"), m_shape);
    m_drawingForm->addRow(m_text("[DES_SPESSORE]", "Thickness"), m_lineWidth);
    m_drawingForm->addRow(m_text("[DES_COLORE]", "Colour"), m_lineColour);
    m_drawingForm->addRow(m_text("[DES_TRATTO]", "Style"), m_lineStyle);
    m_drawingForm->addRow(m_text("[DES_SFONDO]", "Background"), m_shapeFill);
    m_drawingForm->addRow(m_text("[DES_RAGGIO]", "Corner radius"), m_radius);
    return m_drawingGroup;
}

QGroupBox* DesignerProperties::buildBarcodeGroup()
{
    const QString change = changeCaption();
    QFormLayout* form = nullptr;
    m_barcodeGroup = group("groupBarcode", m_text("[DES_CODICE_BARRE]", "Bar code"), form);
    m_barcodeValue = new QLineEdit;
    m_barcodeValue->setObjectName(QStringLiteral("propBarcodeValue"));
    m_barcodeValue->setToolTip(m_text("[DES_SUGG_CODICE_BARRE]",
                                      "What the code holds: a field or an expression in square brackets, e.g. "
                                      "[Schede.\"Codice\"], or a text written out."));
    // textEdited reports typing only, not setText() from code, so refresh() does not set it off.
    // For the same reason insertIntoText() has to emit the signal itself.
    connect(m_barcodeValue, &QLineEdit::textEdited, this, [this, change](const QString& value) {
        apply(BarcodeValue, change, [&](int, ReportObject& o) {
            // The value is kept as a single line, and an empty box gives an empty list instead of
            // a list with one empty text. The kind is tested because a text object uses the same
            // lines for its own content.
            if (asBarcode(o))
                o.lines = value.isEmpty() ? QStringList() : QStringList{value};
            return true;
        });
    });
    m_barcodeType = new QComboBox;
    m_barcodeType->setObjectName(QStringLiteral("propBarcodeType"));
    m_barcodeType->addItems({QStringLiteral("EAN-13"), QStringLiteral("EAN-8"), QStringLiteral("UPC-A"),
                             QStringLiteral("Code 128"), QStringLiteral("QR")});
    // The index is cast to BarcodeType, so these entries must keep the order of the enum.
    connect(m_barcodeType, &QComboBox::activated, this, [this, change](int index) {
        apply(BarcodeKind, change, [&](int, ReportObject& o) {
            if (auto* b = asBarcode(o))
                b->type = BarcodeType(index);
            return true;
        });
    });
    m_barcodeText = check("propBarcodeText", m_text("[DES_CODICE_LEGGIBILE]", "Print the code in figures too"),
                          BarcodeText, [](ReportObject& o, bool on) {
                              if (auto* b = asBarcode(o))
                                  b->showText = on;
                          });
    m_barcodeColour = colourButton("propBarcodeColor", false, BarcodeColour, [](ReportObject& o, QColor c) {
        if (auto* b = asBarcode(o))
            b->color = c;
    });
    form->addRow(m_text("[DES_CONTENUTO]", "Holds"), m_barcodeValue);
    form->addRow(m_text("[DES_TIPO_CODICE]", "Kind"), m_barcodeType);
    form->addRow(m_text("[DES_COLORE]", "Colour"), m_barcodeColour);
    form->addRow(m_barcodeText);
    return m_barcodeGroup;
}

QGroupBox* DesignerProperties::buildPictureGroup()
{
    const QString change = changeCaption();
    QFormLayout* pictureForm = nullptr;
    m_pictureGroup = group("groupPicture", m_text("[DES_IMMAGINE]", "Picture"), pictureForm);
    m_loadPicture = new QPushButton(m_text("[DES_CARICA_IMMAGINE]", "Load picture…"));
    m_loadPicture->setObjectName(QStringLiteral("btnLoadPicture"));
    connect(m_loadPicture, &QPushButton::clicked, this, [this, change] {
        // A scratch object receives the picture first, so a cancelled dialog or an unusable file
        // ends here before the document is touched. The file is read once, however many pictures
        // are selected.
        PictureObject chosen;
        if (!choosePicture(chosen))
            return;
        // Only the bytes and the decoded image are taken over; each selected object keeps its own
        // place and size.
        apply(Picture, change, [&](int, ReportObject& o) {
            if (auto* p = asPicture(o)) {
                p->data = chosen.data;
                p->image = chosen.image;
            }
            return true;
        });
    });
    m_keepAspect = check("propKeepAspect", m_text("[DES_PROPORZIONI]", "Keep the proportions"), KeepAspect,
                         [](ReportObject& o, bool on) {
                             if (auto* p = asPicture(o))
                                 p->keepAspect = on;
                         });
    pictureForm->addRow(m_loadPicture);
    pictureForm->addRow(m_keepAspect);
    return m_pictureGroup;
}

// Builds rows for all types of band at once. refresh() then shows those that suit the band's type,
// so the form is kept in a member.
QGroupBox* DesignerProperties::buildBandGroup()
{
    const QString change = changeCaption();
    m_bandGroup = group("groupBand", m_text("[DES_BANDA]", "Band"), m_bandForm);
    m_bandType = new QComboBox;
    m_bandType->setObjectName(QStringLiteral("propBandType"));
    // The type travels as item data and refresh() finds it the same way, so the order of
    // allBandTypes need not match the values of the enum.
    for (BandType type : allBandTypes)
        m_bandType->addItem(m_text.bandType(type), int(type));
    connect(m_bandType, &QComboBox::activated, this, [this, change](int index) {
        const auto type = BandType(m_bandType->itemData(index).toInt());
        apply(Type, change, [&](int, ReportObject& o) {
            if (auto* b = asBand(o))
                b->type = type;
            return true;
        });
    });
    // The leading empty entry lets a band be freed from its table. Since the list is editable, a
    // name outside m_dataSets can be entered too.
    m_dataSet = editableList("propDataSet", QStringList{QString()} + m_dataSets, DataSetName,
                             [](ReportObject& o, const QString& name) {
                                 if (auto* b = asBand(o))
                                     b->dataSet = name;
                             });
    m_dataSet->setToolTip(m_text("[DES_SUGG_DATI]",
                                 "The table whose rows the band prints, one row after the other; empty: printed once"));
    m_range = new QComboBox;
    m_range->setObjectName(QStringLiteral("propRange"));
    m_range->addItems(
        {m_text("[DES_TUTTE_LE_RIGHE]", "Every row"), m_text("[DES_RIGA_CORRENTE]", "The current row only")});
    // The second entry, index 1, stands for the current row only; refresh() uses the same two
    // numbers the other way round.
    connect(m_range, &QComboBox::activated, this, [this, change](int index) {
        apply(Range, change, [&](int, ReportObject& o) {
            if (auto* b = asBand(o))
                b->currentRecordOnly = index == 1;
            return true;
        });
    });
    // Makes an edit for one text property of the band, chosen by a pointer to member. The text is
    // taken when editing ends, so a half-typed expression such as "Quantita >" is not stored on
    // the way. An empty text is stored and clears the property.
    auto expressionEdit = [this, change](const char* name, Key key, QString BandObject::*member, const QString& tip) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setToolTip(tip);
        connect(edit, &QLineEdit::editingFinished, this, [this, change, edit, key, member] {
            const QString text = edit->text().trimmed();
            apply(key, change, [&](int, ReportObject& o) {
                if (auto* b = asBand(o))
                    b->*member = text;
                return true;
            });
        });
        return edit;
    };
    m_filter = expressionEdit(
        "propFilter", Filter, &BandObject::filter,
        m_text("[DES_SUGG_FILTRO]", "Only the rows for which this is true, e.g. Incarta AND Quantita > 0"));
    m_filterCaption = expressionEdit("propFilterCaption", FilterCaption, &BandObject::filterCaption,
                                     m_text("[DES_SUGG_FILTRO_DETTO]",
                                            "The filter in words, for the line that says what the printout holds, "
                                            "e.g. On the wine list and in stock"));
    m_condition = expressionEdit(
        "propCondition", Condition, &BandObject::condition,
        m_text("[DES_SUGG_CONDIZIONE]", "A new group starts when this changes, e.g. [Tipologia]"));
    m_newPage = check("propNewPage", m_text("[DES_NUOVA_PAGINA]", "Start on a new page"), NewPage,
                      [](ReportObject& o, bool on) {
                          if (auto* b = asBand(o))
                              b->newPage = on;
                      });
    m_firstPage = check("propOnFirstPage", m_text("[DES_PRIMA_PAGINA]", "Also on the first page"), FirstPage,
                        [](ReportObject& o, bool on) {
                            if (auto* b = asBand(o))
                                b->onFirstPage = on;
                        });
    m_repeat = check("propRepeat", m_text("[DES_RIPETI]", "Repeat at the top of each page"), Repeat,
                     [](ReportObject& o, bool on) {
                         if (auto* b = asBand(o))
                             b->repeat = on;
                     });
    m_bandForm->addRow(m_text("[DES_TIPO]", "Kind"), m_bandType);
    m_bandForm->addRow(m_text("[DES_DATI]", "Rows of"), m_dataSet);
    m_bandForm->addRow(m_text("[DES_RIGHE]", "Rows"), m_range);
    m_bandForm->addRow(m_text("[DES_FILTRO]", "Only when"), m_filter);
    m_bandForm->addRow(m_text("[DES_FILTRO_DETTO]", "Said as"), m_filterCaption);
    m_bandForm->addRow(m_text("[DES_CONDIZIONE]", "Group by"), m_condition);
    // Rows side by side, for a sheet of labels.
    m_columns = new QSpinBox;
    m_columns->setObjectName(QStringLiteral("propColumns"));
    // At least one column, so a band cannot be given a count of zero here.
    m_columns->setRange(1, 100);
    m_columns->setKeyboardTracking(false);
    connect(m_columns, &QSpinBox::valueChanged, this, [this](int value) {
        apply(Columns, changeCaption(), [&](int, ReportObject& o) {
            if (auto* b = asBand(o))
                b->columns = value;
            return true;
        });
    });
    m_columnPitch = millimetres("propColumnPitch", 0, TemplateFile::maxPaperMm, ColumnPitch,
                                [](int, ReportObject& o, double mm) {
                                    if (auto* b = asBand(o))
                                        b->columnPitch = mm;
                                });
    m_columnPitch->setToolTip(
        m_text("[DES_SUGG_PASSO_COLONNE]", "From the left edge of one column of rows to the left edge of the next"));
    m_bandForm->addRow(m_newPage);
    m_bandForm->addRow(m_firstPage);
    m_bandForm->addRow(m_repeat);
    m_bandForm->addRow(m_text("[DES_COLONNE]", "Columns"), m_columns);
    m_bandForm->addRow(m_text("[DES_PASSO_COLONNE]", "Column spacing"), m_columnPitch);
    return m_bandGroup;
}

// Shows the groups and rows that suit the primary object and fills them from it. With several
// objects selected their values may differ, but only those of the primary are seen. It runs after
// each change, also in the middle of typing, so boxes being edited are treated with care:
// rewriting them would move the cursor or throw away text not yet taken.
void DesignerProperties::refresh()
{
    m_refreshing = true;
    ReportObject* o = m_document.primary();
    // Without an object the kind is only a filler, which is why each visibility test below asks
    // for o first.
    const ObjectKind kind = o ? o->kind() : ObjectKind::Band;
    m_hint->setVisible(!o);
    m_blankButtons->setVisible(!o);
    m_geometryGroup->setVisible(o);
    m_textGroup->setVisible(o && kind == ObjectKind::Text);
    m_drawingGroup->setVisible(o && (kind == ObjectKind::Line || kind == ObjectKind::Shape));
    m_pictureGroup->setVisible(o && kind == ObjectKind::Picture);
    m_barcodeGroup->setVisible(o && kind == ObjectKind::Barcode);
    m_bandGroup->setVisible(o && kind == ObjectKind::Band);
    // This early way out must clear the flag itself. If it stayed set, apply() would drop the
    // user's edits from then on.
    if (!o) {
        m_refreshing = false;
        return;
    }

    m_name->setText(o->name);
    // With several objects selected the box is disabled, in line with the handler, which refuses
    // to give one name to many.
    m_name->setEnabled(m_document.selection().size() == 1);
    m_geometryForm->setRowVisible(m_x, kind != ObjectKind::Band);
    m_geometryForm->setRowVisible(m_width, kind != ObjectKind::Band);
    setValue(m_x, o->rect.x());
    setValue(m_y, o->rect.y());
    setValue(m_width, o->rect.width());
    setValue(m_height, o->rect.height());

    if (auto* t = asText(*o)) {
        // Typing a letter comes back here through the document, and by then the lines are already
        // equal, so the box is left alone. Setting the text regardless would send the cursor to
        // the start after each letter and lose the box's undo history.
        if (linesOf(m_body->toPlainText()) != t->lines)
            m_body->setPlainText(t->lines.join(QLatin1Char('\n')));
        // While the user is typing a font name it has not been taken yet, so it is not
        // overwritten. Otherwise the cursor goes to the start, so that a long list of names shows
        // its first one.
        if (!m_family->lineEdit()->hasFocus()) {
            m_family->setEditText(t->font.family);
            m_family->lineEdit()->setCursorPosition(0);
        }
        setValue(m_size, t->font.size);
        m_bold->setChecked(t->font.bold);
        m_italic->setChecked(t->font.italic);
        m_underline->setChecked(t->font.underline);
        showColour(m_colour, t->color);
        showColour(m_fill, t->fill);
        setCombo(m_hAlign, int(t->hAlign));
        setCombo(m_vAlign, int(t->vAlign));
        m_wrap->setChecked(t->wordWrap);
        m_stretch->setChecked(t->stretch);
        m_frameLeft->setChecked(t->frame.left);
        m_frameTop->setChecked(t->frame.top);
        m_frameRight->setChecked(t->frame.right);
        m_frameBottom->setChecked(t->frame.bottom);
        setValue(m_frameWidth, t->frame.width);
        showColour(m_frameColour, t->frame.color);
        if (!m_format->lineEdit()->hasFocus())
            m_format->setEditText(t->format);
    }
    if (auto* l = asLine(*o)) {
        setValue(m_lineWidth, l->width);
        showColour(m_lineColour, l->color);
        // findData() gives -1 for a style that is not in the list; this turns it into 0, the solid
        // entry, so that the box is not left blank.
        setCombo(m_lineStyle, std::max(0, m_lineStyle->findData(int(l->style))));
    }
    if (auto* s = asShape(*o)) {
        setCombo(m_shape, int(s->shape));
        setValue(m_lineWidth, s->lineWidth);
        showColour(m_lineColour, s->color);
        showColour(m_shapeFill, s->fill);
        setValue(m_radius, s->radius);
    }
    const bool shape = kind == ObjectKind::Shape;
    m_drawingForm->setRowVisible(m_shape, shape);
    m_drawingForm->setRowVisible(m_lineStyle, kind == ObjectKind::Line);
    m_drawingForm->setRowVisible(m_shapeFill, shape);
    // The test for a shape has to come first: for a line asShape() gives null, and the && keeps it
    // from being followed.
    m_drawingForm->setRowVisible(m_radius, shape && asShape(*o)->shape == ShapeType::RoundRect);

    if (auto* p = asPicture(*o))
        m_keepAspect->setChecked(p->keepAspect);
    if (auto* b = asBarcode(*o)) {
        // Text is left alone only when the box has the focus and already holds the value, as it
        // does while the user types. If the object changed by another way, the box is updated even
        // with the focus. Several lines are shown joined without a separator, so "12" and "34"
        // appear as "1234".
        if (!m_barcodeValue->hasFocus() || m_barcodeValue->text() != b->lines.join(QString()))
            m_barcodeValue->setText(b->lines.join(QString()));
        setCombo(m_barcodeType, int(b->type));
        m_barcodeText->setChecked(b->showText);
        // The choice is greyed for a QR code, but the stored value is kept and applies again when
        // another kind is chosen.
        m_barcodeText->setEnabled(b->type != BarcodeType::Qr);
        showColour(m_barcodeColour, b->color);
    }

    if (auto* b = asBand(*o)) {
        setCombo(m_bandType, m_bandType->findData(int(b->type)));
        // A box with the focus may hold text that has not been taken yet, so it is skipped here;
        // the filter, its wording and the condition below follow the same rule.
        if (!m_dataSet->lineEdit()->hasFocus())
            m_dataSet->setEditText(b->dataSet);
        setCombo(m_range, b->currentRecordOnly ? 1 : 0);
        if (!m_filter->hasFocus())
            m_filter->setText(b->filter);
        if (!m_filterCaption->hasFocus())
            m_filterCaption->setText(b->filterCaption);
        if (!m_condition->hasFocus())
            m_condition->setText(b->condition);
        m_newPage->setChecked(b->newPage);
        m_firstPage->setChecked(b->onFirstPage);
        m_repeat->setChecked(b->repeat);
        // The rows follow the band's type, but hiding one clears nothing: a band changed from
        // MasterData to another type and back still has its table and filter.
        const bool data = b->type == BandType::MasterData;
        m_bandForm->setRowVisible(m_dataSet, data);
        m_bandForm->setRowVisible(m_range, data);
        m_bandForm->setRowVisible(m_filter, data);
        m_bandForm->setRowVisible(m_filterCaption, data);
        m_bandForm->setRowVisible(m_condition, b->type == BandType::GroupHeader);
        m_bandForm->setRowVisible(m_repeat, b->type == BandType::GroupHeader);
        m_bandForm->setRowVisible(m_firstPage, b->type == BandType::PageHeader || b->type == BandType::PageFooter);
        if (m_columns->value() != b->columns)
            m_columns->setValue(b->columns);
        setValue(m_columnPitch, b->columnPitch);
        m_bandForm->setRowVisible(m_columns, data);
        // The spacing matters only between columns. With 1 column the row is hidden, and it
        // appears as soon as the count reaches 2.
        m_bandForm->setRowVisible(m_columnPitch, data && b->columns > 1);
    }
    // Cleared only after the last control is filled, since any of the calls above may emit a
    // change signal.
    m_refreshing = false;
}

// Lets the user choose a file and fills picture only if it could be decoded; otherwise picture is
// left as it was and the result is false. Cancelling is silent, while a failure shows a message.
// The caller's rect is input as well: with a width set, its height is adjusted to the new image.
bool DesignerProperties::choosePicture(PictureObject& picture)
{
    const QString path = FileDialogs::current().openFile(
        this, m_text("[DES_CARICA_IMMAGINE]", "Load picture…"), QDir::currentPath(),
        m_text("[DES_FILTRO_IMMAGINI]", "Pictures") + QStringLiteral(" (*.png *.jpg *.jpeg);;")
            + m_text("[DES_FILTRO_TUTTI]", "All files") + QStringLiteral(" (*)"),
        QString());
    if (path.isEmpty())
        return false;
    QFile file(path);
    QByteArray data;
    // The size is tested before reading, so an oversized file is never loaded into memory. A file
    // that cannot be opened or is too large leaves data empty, and the checks below turn that into
    // the one error message.
    if (file.open(QIODevice::ReadOnly) && file.size() <= TemplateFile::maxPictureBytes)
        data = file.readAll();
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // The limit is in megabytes and works along with the limit on the sides: 10000 by 10000 pixels
    // at 4 bytes need about 381 MB and are refused, while 8000 by 8000 need about 244 MB and pass.
    // It is a static setting of QImageReader, so it also holds for other readers in the program.
    reader.setAllocationLimit(256);
    // size() asks for the dimensions without decoding the pixels, so a picture with too many of
    // them is turned away before memory is spent on it. If the dimensions cannot be told, the
    // picture is refused as well.
    const QSize size = data.isEmpty() ? QSize() : reader.size();
    const QImage image = size.isValid() && size.width() <= 10000 && size.height() <= 10000 ? reader.read() : QImage();
    if (image.isNull()) {
        MessageBox::current().show(
            MessageBox::Kind::Error, window()->windowTitle(),
            m_text("[DES_ERR_IMMAGINE]", "The file is not a picture that can be used (PNG or JPEG, at most 16 MB)")
                + QStringLiteral(": ") + QDir::toNativeSeparators(path),
            this);
        return false;
    }
    // The file's own bytes are kept beside the decoded image. The height then follows from the
    // width: at 50 mm wide, an image of 800 by 600 pixels becomes 50 * 600 / 800 = 37.5 mm high,
    // and one of 100 by 1000 would need 500 mm and is held at 250.
    picture.data = data;
    picture.image = image;
    // A new picture keeps its proportions at the width it has.
    if (picture.rect.width() > 0 && image.width() > 0)
        picture.rect.setHeight(std::min(250.0, picture.rect.width() * image.height() / image.width()));
    return true;
}

// Puts the cursor at the end of the selected object's content, ready for typing. It relies on
// refresh() having chosen the groups. isHidden() tells whether a group was hidden on purpose,
// whereas isVisible() would also be false while the panel itself is not on screen. For other kinds
// of object nothing happens.
void DesignerProperties::focusText()
{
    if (!m_barcodeGroup->isHidden()) {
        m_barcodeValue->setFocus(Qt::OtherFocusReason);
        m_barcodeValue->end(false);
        return;
    }
    if (m_textGroup->isHidden())
        return;
    m_body->setFocus(Qt::OtherFocusReason);
    m_body->moveCursor(QTextCursor::End);
}

// Only gaining the focus is noted. Losing it must not clear the flag, because dragging or choosing
// a field elsewhere may take the focus away just before insertIntoText() is called. The event is
// passed on, so the box still handles it.
bool DesignerProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_body && event->type() == QEvent::FocusIn)
        m_cursorPlaced = true;
    return QScrollArea::eventFilter(watched, event);
}

// Puts an expression into the one selected object and tells the caller whether it found a place.
// For a bar code it replaces the whole content; in a text it goes in at the cursor. False leaves
// everything unchanged, so the caller can do something else with the expression.
bool DesignerProperties::insertIntoText(const QString& expression)
{
    // A field dropped on a bar code is what it holds.
    if (m_document.selection().size() == 1 && m_document.primary()
        && m_document.primary()->kind() == ObjectKind::Barcode) {
        // setText() does not emit textEdited, the signal that carries the value to the document,
        // so it is emitted by hand. Without it the box would show the expression but the bar code
        // would not hold it.
        m_barcodeValue->setText(expression);
        emit m_barcodeValue->textEdited(expression);
        return true;
    }
    // Until the user has been in the text box since selecting the object, there is no chosen place
    // in the text, and the insertion is declined.
    if (!m_cursorPlaced || m_document.selection().size() != 1 || !m_document.primary()
        || m_document.primary()->kind() != ObjectKind::Text)
        return false;
    // This sets off textChanged, which stores the new text just as typing does. Text marked in the
    // box is replaced.
    m_body->insertPlainText(expression);
    return true;
}

}
