/*
 * Builds the about window from fixed pixel positions and reacts to a click on its web address. The
 * constructor creates the widgets, then has the window's caption and labels translated. The
 * address is a plain label, so its clicks arrive through an event filter that the constructor
 * installs on it.
 */
#include "info/InfoForm.h"

#include "context/CellarContext.h"
#include "info/PlacedLabel.h"
#include "info/Vendor.h"
#include "localisation/WindowWalk.h"
#include "os/Shell.h"
#include "widgets/CommonCreation.h"
#include "widgets/ErrorGuard.h"
#include "widgets/FormPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TfrmInfo::TfrmInfo(CellarContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("[INFORMAZIONI]"));
    setFixedSize(295, 196);

    contentPanel = new QFrame(this);
    contentPanel->setObjectName(QStringLiteral("Panel1"));
    contentPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The labels are children of this panel, so their positions count from its corner, not the
    // window's.
    contentPanel->setGeometry(4, 8, 289, 153);

    ProgramIcon = new QLabel(contentPanel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 32, 32);
    // The program's icon, which the window has from the main window or the application.
    ProgramIcon->setPixmap(windowIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    // An icon may supply a pixmap smaller than the size asked for; scaling makes it fill the 32 by
    // 32 label.
    ProgramIcon->setScaledContents(true);

    // This label and the title end at 46 + 235 = 281, level with the separator's right end at 8 +
    // 273.
    ProductName = placedLabel(contentPanel, "ProductName", vendor::name(), {46, 8, 235, 24}, 19, Qt::AlignRight);
    titleLabel = placedLabel(contentPanel, "Label4", QStringLiteral("[TITOLO] 04.03"), {46, 36, 235, 24}, 19,
                             Qt::AlignRight);
    Comments = placedLabel(contentPanel, "Comments", QStringLiteral("[DESCRIZIONE_SOFTWARE]"), {4, 70, 281, 17}, 11,
                           Qt::AlignHCenter);
    QPalette navy = Comments->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    Comments->setPalette(navy);

    separator = new QFrame(contentPanel);
    separator->setObjectName(QStringLiteral("Bevel1"));
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    separator->setGeometry(8, 91, 273, 2);

    addressLabel = placedLabel(contentPanel, "Label2", vendor::postalAddress(), {8, 98, 273, 16}, 11);
    telephoneLabel = placedLabel(contentPanel, "Label3", vendor::telephone(), {8, 114, 273, 16}, 11);
    webAddressLabel = placedLabel(contentPanel, "Label1", vendor::webAddress(), {8, 130, 273, 16}, 11);
    // The address opens the vendor's site, as the help menu's entry does.
    webAddressLabel->setCursor(Qt::PointingHandCursor);
    webAddressLabel->setToolTip(vendor::webAddress());
    webAddressLabel->installEventFilter(this);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Centred by hand: 109 + 77 + 109 makes the window width of 295, so a change to either width
    // needs a new left edge.
    OKButton->setGeometry(109, 165, 77, 27);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    commonCreationStep(this, "InfoFrm");
    // Must follow the creation of the labels, as the walk can only reach those that exist.
    WindowWalk(this, context.translationTable()).caption().components(WindowWalk::Labels);
}

bool TfrmInfo::eventFilter(QObject* watched, QEvent* event)
{
    // A label has no clicked signal, so the release of a mouse button stands for it. The event
    // still goes on to the base class and the label.
    if (watched == webAddressLabel && event->type() == QEvent::MouseButtonRelease)
        openVendorSite();
    return QDialog::eventFilter(watched, event);
}

void TfrmInfo::openVendorSite()
{
    // Runs inside Qt's event delivery, which an exception must not leave.
    guard::run([] { Shell::current().open(vendor::webAddress()); });
}

void TfrmInfo::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for instance after minimising; skipping
    // them leaves the window where the user moved it.
    if (!e->spontaneous()) {
        centreOnScreen(this);
        OKButton->setFocus();
    }
    QDialog::showEvent(e);
}
