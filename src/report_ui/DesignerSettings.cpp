/*
 * Builds the designer's two settings dialogs, one for paper, orientation and margins, the other
 * for the report title. Each fills its fields from the values passed to its constructor and
 * changes nothing outside itself: the caller reads settings() or title() once the dialog ends with
 * OK. In the page dialog the paper list and the two size boxes follow each other through
 * paperChosen and matchPaper. OK goes through done(), which keeps the dialog open while the
 * margins are too wide.
 */
#include "report_ui/DesignerSettings.h"

#include "os/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Sizes are in millimetres and upright, width before height, since settings() keeps orientation as
// a separate flag.
struct Paper {
    const char* name;
    double width, height;
};
// The position here is also the index in the paper list. "Other size" is added after these, so its
// index equals the size of this array, and both paperChosen and matchPaper count on that.
const Paper papers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

// The range comes before the value because the spin box clamps what it is given: a stored width of
// 10 in a box from 20 to 5000 shows as 20, and settings() then returns 20.
QDoubleSpinBox* millimetres(const char* name, double minimum, double maximum, double value)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

// The buttons end in accept and reject, which both lead to QDialog::done. That is how the page
// dialog's own done() gets to check the margins on OK.
QDialogButtonBox* okCancel(QDialog* dialog, const DesignerText& text)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(text("[DES_OK]", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text("[DES_ANNULLA]", "Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}

DesignerPageDialog::DesignerPageDialog(const PageSettings& settings, const DesignerText& text, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_text(text)
{
    setObjectName(QStringLiteral("DesignerPageDialog"));
    setWindowTitle(text("[DES_IMPOSTA_PAGINA_TITOLO]", "Page settings"));

    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("paperSize"));
    for (const Paper& p : papers)
        m_paper->addItem(QStringLiteral("%1  (%2 × %3 mm)").arg(QLatin1String(p.name)).arg(p.width).arg(p.height));
    m_paper->addItem(text("[DES_FORMATO_LIBERO]", "Other size"));
    m_width = millimetres("paperWidth", 20, 5000, settings.width);
    m_height = millimetres("paperHeight", 20, 5000, settings.height);
    m_portrait = new QRadioButton(text("[DES_VERTICALE]", "Portrait"));
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(text("[DES_ORIZZONTALE]", "Landscape"));
    m_landscape->setObjectName(QStringLiteral("landscape"));
    (settings.landscape ? m_landscape : m_portrait)->setChecked(true);

    auto* paperBox = new QGroupBox(text("[DES_CARTA]", "Paper"));
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(text("[DES_FORMATO_CARTA]", "Size"), m_paper);
    paperForm->addRow(text("[DES_LARGHEZZA]", "Width"), m_width);
    paperForm->addRow(text("[DES_ALTEZZA]", "Height"), m_height);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    paperForm->addRow(text("[DES_ORIENTAMENTO]", "Orientation"), orientation);

    m_left = millimetres("marginLeft", 0, 500, settings.marginLeft);
    m_top = millimetres("marginTop", 0, 500, settings.marginTop);
    m_right = millimetres("marginRight", 0, 500, settings.marginRight);
    m_bottom = millimetres("marginBottom", 0, 500, settings.marginBottom);
    auto* marginBox = new QGroupBox(text("[DES_MARGINI]", "Margins"));
    auto* marginForm = new QFormLayout(marginBox);
    marginForm->addRow(text("[DES_BORDO_SINISTRO]", "Left"), m_left);
    marginForm->addRow(text("[DES_BORDO_ALTO]", "Top"), m_top);
    marginForm->addRow(text("[DES_BORDO_DESTRO]", "Right"), m_right);
    marginForm->addRow(text("[DES_BORDO_BASSO]", "Bottom"), m_bottom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(marginBox);
    layout->addWidget(okCancel(this, text));

    // The list is matched once by hand, as the boxes got their values before the signals below
    // were connected.
    matchPaper();
    // activated comes only from a choice by the user, so the setCurrentIndex in matchPaper does
    // not call paperChosen back.
    connect(m_paper, &QComboBox::activated, this, &DesignerPageDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &DesignerPageDialog::matchPaper);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &DesignerPageDialog::matchPaper);
}

// "Other size" has an index past the table and returns early, leaving width and height as they are
// for the user to edit.
void DesignerPageDialog::paperChosen(int index)
{
    if (index < 0 || index >= int(std::size(papers)))
        return;
    // Unblocked, the first setValue would run matchPaper with the new width and the old height:
    // going from A4 to A3 it would see 297 × 297 and switch the list to "Other size" for a moment.
    QSignalBlocker a(m_width), b(m_height);
    m_width->setValue(papers[index].width);
    m_height->setValue(papers[index].height);
}

// The tolerance is half of the 0.1 mm the boxes can show, so rounding cannot hide a match. 210 ×
// 297 selects A4, while 297 × 210 matches nothing and selects "Other size", because sides are not
// swapped.
void DesignerPageDialog::matchPaper()
{
    int found = int(std::size(papers));
    for (int i = 0; i < int(std::size(papers)); ++i)
        if (std::abs(papers[i].width - m_width->value()) < 0.05
            && std::abs(papers[i].height - m_height->value()) < 0.05)
            found = i;
    m_paper->setCurrentIndex(found);
}

// Starts from the settings received, so a field without a box here keeps its value.
PageSettings DesignerPageDialog::settings() const
{
    PageSettings s = m_settings;
    s.width = m_width->value();
    s.height = m_height->value();
    s.landscape = m_landscape->isChecked();
    s.marginLeft = m_left->value();
    s.marginTop = m_top->value();
    s.marginRight = m_right->value();
    s.marginBottom = m_bottom->value();
    return s;
}

// Cancel skips the check. On OK the sides are swapped for landscape first, then at least 10 mm
// must remain each way: on upright A4, left and right margins of 100 each pass (200 is not above
// 210 - 10), but 100 and 105 are refused. Returning without QDialog::done keeps the dialog open
// with its values.
void DesignerPageDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        const PageSettings s = settings();
        const double width = s.landscape ? s.height : s.width;
        const double height = s.landscape ? s.width : s.height;
        if (s.marginLeft + s.marginRight > width - 10 || s.marginTop + s.marginBottom > height - 10) {
            MessageBox::current().show(
                MessageBox::Kind::Warning, windowTitle(),
                m_text("[DES_ERR_MARGINI]", "The margins leave no room on the paper: make them smaller."), this);
            return;
        }
    }
    QDialog::done(result);
}

// The title is taken as typed, with no check, so an empty one is accepted too.
DesignerReportDialog::DesignerReportDialog(const QString& title, const DesignerText& text, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DesignerReportDialog"));
    setWindowTitle(text("[DES_IMPOSTA_REPORT_TITOLO]", "Report settings"));
    m_title = new QLineEdit(title);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    m_title->setMinimumWidth(320);
    m_title->setToolTip(
        text("[DES_SUGG_TITOLO]", "Shown in the caption of the preview and offered as the name of saved files"));
    auto* form = new QFormLayout;
    form->addRow(text("[DES_TITOLO]", "Title"), m_title);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this, text));
}

QString DesignerReportDialog::title() const { return m_title->text(); }

}
