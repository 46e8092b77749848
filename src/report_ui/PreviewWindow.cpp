/*
 * Shows a prepared report page by page in a dialog, with paging, zoom, text search, printing,
 * saving in several formats and opening of prepared files. The constructor builds the tool bar and
 * connects it, then hands the report to showReport. Changes of page, zoom, search match or report
 * all end in refresh, which works out the scale and passes page and highlight to the PageView. The
 * report, the shown page and the last search match are shared state, so a new report must reset
 * the other two. Failures reported as AppError are caught in the commands and shown in a message
 * box.
 */
#include "report_ui/PreviewWindow.h"

#include "report_ui/UiText.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/FileNames.h"
#include "os/FileDialogs.h"
#include "os/MessageBox.h"
#include "os/ShortcutText.h"
#include "report/Outputs.h"
#include "report_ui/PageView.h"
#include "report_ui/PrintDialog.h"
#include "report_ui/ZoomSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {
// Percent values in ascending order, used both to fill the zoom list and to find the next step for
// the zoom buttons.
const int zoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
}

// The widgets are made without a parent and get one once their layout is installed on the dialog.
// The report waits in m_report meanwhile, because showReport needs the page box, the scroll area
// and the view to exist.
PreviewWindow::PreviewWindow(PreparedReport report, std::function<QString(const QString&)> translate, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_translate(std::move(translate))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(1000, 760);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    auto* first = button(QStringLiteral("btnFirst"), QString(), ui("[REP_PRIMA_PAGINA]", "First page"),
                         QKeySequence(Qt::CTRL | Qt::Key_Home));
    auto* prior = button(QStringLiteral("btnPrior"), QString(), ui("[REP_PAGINA_PREC]", "Previous page"),
                         QKeySequence(Qt::Key_PageUp));
    m_pageBox = new QSpinBox;
    m_pageBox->setObjectName(QStringLiteral("pageNumber"));
    m_pageBox->setToolTip(ui("[REP_PAGINA]", "Page"));
    // Typing 12 then goes straight to page 12 when the entry is finished, without a jump to page 1
    // after the first digit.
    m_pageBox->setKeyboardTracking(false);
    m_pageCount = new QLabel;
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    auto* next = button(QStringLiteral("btnNext"), QString(), ui("[REP_PAGINA_SUCC]", "Next page"),
                        QKeySequence(Qt::Key_PageDown));
    auto* last = button(QStringLiteral("btnLast"), QString(), ui("[REP_ULTIMA_PAGINA]", "Last page"),
                        QKeySequence(Qt::CTRL | Qt::Key_End));
    first->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    prior->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    next->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    last->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    // button() sets text-only style, which would leave these four blank as they have an icon and
    // no text.
    for (QToolButton* b : {first, prior, next, last})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(prior), static_cast<QWidget*>(m_pageBox),
                       static_cast<QWidget*>(m_pageCount), static_cast<QWidget*>(next), static_cast<QWidget*>(last)})
        bar->addWidget(w);
    bar->addSpacing(16);

    auto* zoomOut = button(QStringLiteral("btnZoomOut"), QStringLiteral("−"), ui("[REP_ZOOM_MENO]", "Zoom out"),
                           QKeySequence::ZoomOut);
    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    // The two fitting modes must stay at indexes 0 and 1: the activated handler and setZoom
    // address them by number. They carry no data, so a lookup by percent finds only the entries
    // after them.
    m_zoomBox->addItem(ui("[REP_ADATTA_LARGHEZZA]", "Fit width"));
    m_zoomBox->addItem(ui("[REP_PAGINA_INTERA]", "Whole page"));
    for (int percent : zoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(percent), percent);
    auto* zoomIn = button(QStringLiteral("btnZoomIn"), QStringLiteral("+"), ui("[REP_ZOOM_PIU]", "Zoom in"),
                          QKeySequence::ZoomIn);
    bar->addWidget(zoomOut);
    bar->addWidget(m_zoomBox);
    bar->addWidget(zoomIn);
    bar->addSpacing(16);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchText"));
    m_search->setPlaceholderText(ui("[REP_CERCA]", "Find"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(160);
    m_search->setMaximumWidth(240);
    auto* find = button(QStringLiteral("btnFind"), ui("[REP_CERCA]", "Find"), ui("[REP_CERCA]", "Find"),
                        QKeySequence(Qt::Key_F3));
    bar->addWidget(m_search);
    bar->addWidget(find);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("statusText"));
    bar->addWidget(m_status);
    bar->addStretch();

    auto* print = button(QStringLiteral("btnPrint"), ui("[REP_STAMPA]", "Print"), ui("[REP_STAMPA]", "Print"),
                         QKeySequence::Print);
    auto* save = button(QStringLiteral("btnSave"), ui("[REP_SALVA]", "Save"), ui("[REP_SALVA]", "Save"),
                        QKeySequence::Save);
    auto* menu = new QMenu(save);
    struct Choice {
        const char* name;
        const char* token;
        const char* english;
        Format format;
    };
    const Choice choices[] = {
        {"actSavePdf", "[REP_SALVA_PDF]", "Save as PDF…", Format::Pdf},
        {"actSaveText", "[REP_SALVA_TESTO]", "Save as text…", Format::Text},
        {"actSaveRtf", "[REP_SALVA_RTF]", "Save as RTF…", Format::Rtf},
        {"actSavePrepared", "[REP_SALVA_PREPARATO]", "Save prepared report…", Format::Prepared},
    };
    for (const Choice& c : choices) {
        QAction* action = menu->addAction(ui(c.token, c.english));
        action->setObjectName(QLatin1String(c.name));
        // The lambda outlives the constructor, so it captures a copy of the format and not the
        // reference into the local array.
        const Format format = c.format;
        connect(action, &QAction::triggered, this, [this, format] { saveAs(format); });
    }
    save->setMenu(menu);
    // Kept so that addSaveChoice can append entries later.
    m_saveMenu = menu;
    // A click opens the menu, so the button itself has no clicked handler; the saving is done by
    // the menu's actions.
    save->setPopupMode(QToolButton::InstantPopup);
    auto* open = button(QStringLiteral("btnOpen"), ui("[REP_APRI]", "Open…"), ui("[REP_APRI]", "Open…"),
                        QKeySequence::Open);
    auto* closeButton = button(QStringLiteral("btnClose"), ui("[REP_CHIUDI]", "Close"), ui("[REP_CHIUDI]", "Close"),
                               QKeySequence());
    bar->addWidget(print);
    bar->addWidget(save);
    bar->addWidget(open);
    bar->addWidget(closeButton);

    m_view = new PageView;
    m_view->setObjectName(QStringLiteral("pageView"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Adding the bar to the dialog's layout also makes the dialog the parent, and so the owner, of
    // the bar's widgets.
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    // The paging buttons pass their target unchecked, since setCurrentPage limits it to the pages
    // there are.
    connect(first, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(prior, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(next, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(last, &QToolButton::clicked, this, [this] { setCurrentPage(m_report.pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    // activated comes only from the user's choice, not from the index that setZoom sets itself.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            setZoom(ZoomMode::FitWidth);
        else if (index == 1)
            setZoom(ZoomMode::WholePage);
        else
            setZoom(ZoomMode::Percent, m_zoomBox->itemData(index).toInt());
    });
    // Steps from the scale actually shown, so it also works out of a fitting mode. At 96 dpi, 100
    // % is 96 / 25.4 = 3.78 pixels per mm; a fitted scale of 5.1 counts as 135 %, and the step
    // goes on from there in percent mode.
    auto step = [this](int direction) {
        const int current = int(std::lround(m_scale / (logicalDpiX() / 25.4) * 100));
        setZoom(ZoomMode::Percent, nextZoomStep(zoomSteps, current, direction));
    };
    connect(zoomIn, &QToolButton::clicked, this, [step] { step(1); });
    connect(zoomOut, &QToolButton::clicked, this, [step] { step(-1); });
    connect(find, &QToolButton::clicked, this, [this] { findNext(m_search->text()); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { findNext(m_search->text()); });
    // A changed search text forgets the last match, so the next search begins at the top of the
    // shown page.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_foundPage = m_foundItem = m_foundLine = -1;
        m_status->clear();
    });
    connect(print, &QToolButton::clicked, this, &PreviewWindow::print);
    connect(open, &QToolButton::clicked, this, &PreviewWindow::openPrepared);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    auto* focusSearch = new QShortcut(QKeySequence::Find, this);
    connect(focusSearch, &QShortcut::activated, this, [this] {
        m_search->setFocus();
        m_search->selectAll();
    });

    showReport(std::move(m_report));
}

QString PreviewWindow::ui(const char* token, const char* english) const { return uiText(m_translate, token, english); }

// The returned button has no parent yet; the caller must put it in the bar. An empty key means no
// shortcut.
QToolButton* PreviewWindow::button(const QString& name, const QString& text, const QString& tip,
                                   const QKeySequence& key)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hintWithShortcut(tip, key));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Must come after setText, which replaces the shortcut with the mnemonic of the text, or
    // clears it.
    if (!key.isEmpty())
        b->setShortcut(key);
    return b;
}

// Takes the report by value, which lets the constructor move m_report out and back in. The last
// match is dropped because its indexes belong to the previous report and could lie outside the new
// one.
void PreviewWindow::showReport(PreparedReport report)
{
    m_report = std::move(report);
    m_page = 0;
    m_foundPage = m_foundItem = m_foundLine = -1;
    // Changing the range can change the value, and the signal would call setCurrentPage halfway
    // through the switch.
    QSignalBlocker block(m_pageBox);
    // Twelve pages give 1 to 12; a report without pages gives 0 to 1.
    m_pageBox->setRange(m_report.pageCount() ? 1 : 0, std::max(1, m_report.pageCount()));
    m_pageCount->setText(QStringLiteral("/ %1").arg(m_report.pageCount()));
    refresh();
}

// Takes a page counted from 0 and limits it: of 5 pages, -1 becomes 0 and 5 becomes 4. The inner
// max keeps the upper bound at 0 for an empty report, as clamp needs bounds in order. The search
// match is left alone, so its highlight returns with its page and the next search still continues
// from it.
void PreviewWindow::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
    // The same page is drawn again only while the view has no size yet.
    if (page == m_page && !m_view->size().isEmpty())
        return;
    m_page = page;
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

// The percentage is limited to 10 to 800 and stored in every mode, but refresh uses it only in
// percent mode.
void PreviewWindow::setZoom(ZoomMode mode, int percent)
{
    m_mode = mode;
    m_percent = std::clamp(percent, 10, 800);
    QSignalBlocker block(m_zoomBox);
    if (mode == ZoomMode::FitWidth)
        m_zoomBox->setCurrentIndex(0);
    else if (mode == ZoomMode::WholePage)
        m_zoomBox->setCurrentIndex(1);
    else {
        int index = m_zoomBox->findData(m_percent);
        // A percentage outside the list, such as 110, is appended at the end and stays there, so a
        // later call finds it again.
        if (index < 0) {
            m_zoomBox->addItem(QStringLiteral("%1 %").arg(m_percent), m_percent);
            index = m_zoomBox->count() - 1;
        }
        m_zoomBox->setCurrentIndex(index);
    }
    refresh();
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the fitting modes depend on the window's size; a fixed percentage keeps its scale.
    if (m_mode != ZoomMode::Percent)
        refresh();
}

// Brings the page box and the view in line with m_page, m_mode and m_percent, and leaves the
// resulting scale in m_scale for the zoom buttons. m_page must be a valid index unless the report
// is empty.
void PreviewWindow::refresh()
{
    {
        // Without the block, setting the value would call back into setCurrentPage.
        QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    if (m_report.pages.empty()) {
        m_view->show(nullptr, -1, 1);
        return;
    }
    const QSizeF paper = m_report.pages.at(size_t(m_page)).size;
    // The view's border is taken off on both sides, 32 pixels in each direction.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PageView::border, 2 * PageView::border);
    const double screenScale = logicalDpiX() / 25.4;
    switch (m_mode) {
    case ZoomMode::FitWidth:
        // Room for the vertical scroll bar is kept free even while it is hidden, so the page still
        // fits when it appears. With 958 pixels of room, a 16 pixel bar and paper 210 mm wide, the
        // scale is 942 / 210 = 4.49. The lower limit of 0.5 keeps it positive when the window
        // leaves no room.
        m_scale = std::max(0.5, (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / paper.width());
        break;
    case ZoomMode::WholePage:
        // The tighter direction decides: 958 by 600 pixels for 210 by 297 mm gives 4.56 and 2.02,
        // so 2.02 is used.
        m_scale = std::max(0.5, std::min(room.width() / paper.width(), room.height() / paper.height()));
        break;
    case ZoomMode::Percent: m_scale = screenScale * m_percent / 100.0; break;
    }
    m_view->show(&m_report, m_page, m_scale);
    // The match is marked only while its own page is shown.
    if (m_foundPage == m_page && m_foundItem >= 0) {
        const Primitive& p = m_report.pages.at(size_t(m_page)).items.at(size_t(m_foundItem));
        m_view->setHighlight(p.lineRect(m_foundLine));
    }
}

// Searches line by line, ignoring case, so text broken across two lines is not found. It continues
// just after the last match, even if the user has paged elsewhere since, or from the top of the
// shown page when there is none.
bool PreviewWindow::findNext(const QString& text)
{
    if (text.isEmpty() || m_report.pages.empty())
        return false;
    const int pages = m_report.pageCount();
    int startPage = m_foundPage >= 0 ? m_foundPage : m_page;
    int item = m_foundPage >= 0 ? m_foundItem : 0;
    int line = m_foundPage >= 0 ? m_foundLine + 1 : 0;
    // The start page is visited twice, first from the start position and at the end from its top.
    // With 3 pages and a start at index 1 the order is 1, 2, 0, 1, so a single match is found
    // again on each call.
    for (int n = 0; n <= pages; ++n) {
        const int pageIndex = (startPage + n) % pages;
        const auto& items = m_report.pages.at(size_t(pageIndex)).items;
        for (int i = n == 0 ? item : 0; i < int(items.size()); ++i) {
            const Primitive& p = items.at(size_t(i));
            if (p.kind != Primitive::Text)
                continue;
            for (int l = (n == 0 && i == item) ? line : 0; l < p.lines.size(); ++l) {
                if (p.lines.at(l).contains(text, Qt::CaseInsensitive)) {
                    m_foundPage = pageIndex;
                    m_foundItem = i;
                    m_foundLine = l;
                    m_status->clear();
                    // Set directly, because setCurrentPage returns early when the match is on the
                    // page already shown, and the highlight would not move.
                    m_page = pageIndex;
                    refresh();
                    // Read after refresh, since the widget coordinates depend on the new page and
                    // scale.
                    const QRect r = m_view->highlightRect();
                    m_scroll->ensureVisible(r.center().x(), r.center().y(), 50, 120);
                    return true;
                }
            }
        }
    }
    // With the match dropped, refresh sets no highlight, and the next search starts from the shown
    // page.
    m_foundPage = m_foundItem = m_foundLine = -1;
    refresh();
    m_status->setText(ui("[REP_TESTO_NON_TROVATO]", "Text not found"));
    QApplication::beep();
    return false;
}

void PreviewWindow::saveAs(Format format)
{
    struct Kind {
        const char* extension;
        QString filter;
    };
    // Indexed by the value of the format, so the rows must keep the order of the Format
    // enumerators.
    const Kind kinds[] = {{"pdf", ui("[REP_FILTRO_PDF]", "PDF")},
                          {"txt", ui("[REP_FILTRO_TESTO]", "Text")},
                          {"rtf", ui("[REP_FILTRO_RTF]", "RTF")},
                          {"frp", ui("[REP_FILTRO_PREPARATO]", "Prepared report")}};
    const Kind& kind = kinds[int(format)];
    const QString filter = kind.filter + QStringLiteral(" (*.") + QLatin1String(kind.extension) + QLatin1Char(')');
    const QString base = FileNames::savedCopyName(m_report.title, QStringLiteral("report"));
    const QString suggestion = QDir::current().filePath(base + QLatin1Char('.') + QLatin1String(kind.extension));
    QString path = FileDialogs::current().saveFile(this, ui("[REP_SALVA]", "Save"), suggestion, filter);
    if (path.isEmpty())
        return;
    // A name without a suffix gets the format's own: "offer" becomes "offer.pdf", while "offer.v2"
    // stays as it is. The contents follow the chosen format, whatever suffix was typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(kind.extension);
    try {
        switch (format) {
        case Format::Pdf: writePdf(m_report, path); break;
        case Format::Text: writeText(m_report, path); break;
        case Format::Rtf: writeRtf(m_report, path); break;
        case Format::Prepared: writePreparedFile(m_report, path); break;
        }
    } catch (const AppError& error) {
        MessageBox::current().show(MessageBox::Kind::Error, windowTitle(), error.message(m_translate), this);
    }
}

void PreviewWindow::openPrepared()
{
    const QString path = FileDialogs::current().openFile(
        this, ui("[REP_APRI]", "Open…"), QDir::currentPath(),
        ui("[REP_FILTRO_PREPARATO]", "Prepared report") + QStringLiteral(" (*.frp);;")
            + ui("[REP_FILTRO_TUTTI]", "All files") + QStringLiteral(" (*)"),
        QString());
    if (path.isEmpty())
        return;
    try {
        // The file is read before showReport begins, so a failed read leaves the current report on
        // display.
        showReport(readPreparedFile(path));
    } catch (const AppError& error) {
        MessageBox::current().show(MessageBox::Kind::Error, windowTitle(), error.message(m_translate), this);
    }
}

void PreviewWindow::print()
{
    try {
        printReport(m_report, this);
    } catch (const AppError& error) {
        MessageBox::current().show(MessageBox::Kind::Error, windowTitle(), error.message(m_translate), this);
    }
}

}

namespace report {

// Appends an entry after those already in the save menu. The callback is copied into the
// connection and receives this window, for instance as parent for its dialogs. It should report
// failure by throwing AppError, which is shown here; other exceptions are not caught.
void PreviewWindow::addSaveChoice(const QString& objectName, const QString& text, std::function<void(QWidget*)> save)
{
    QAction* action = m_saveMenu->addAction(text);
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, [this, save] {
        try {
            save(this);
        } catch (const AppError& error) {
            MessageBox::current().show(MessageBox::Kind::Error, windowTitle(), error.message(m_translate), this);
        }
    });
}

}
