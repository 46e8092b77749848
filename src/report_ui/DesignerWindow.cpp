/*
 * Builds the report designer's main window and carries out its commands. Menu items, tool bar
 * buttons, the context menu, the canvas and the side panels all lead to methods here, which change
 * the shared document; its signals then bring caption, actions, page tabs and status line up to
 * date. Actions are found again by object name, so menus must exist before the tool bar is built
 * or actions are updated. A copy of the last saved state, with its bytes and file name, decides
 * whether closing must ask and what the report component gets back.
 */
#include "report_ui/DesignerWindow.h"

#include "core/Errors.h"
#include "os/FileDialogs.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "report/TemplateFile.h"
#include "report_ui/DesignerCanvas.h"
#include "report_ui/DesignerEdits.h"
#include "report_ui/DesignerFields.h"
#include "report_ui/DesignerIcons.h"
#include "report_ui/DesignerProperties.h"
#include "report_ui/DesignerSettings.h"
#include "report_ui/ReportComponent.h"
#include "report_ui/ZoomSteps.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {
// The fixed percentages, in rising order, that fill the zoom box and that zoomByStep moves
// through. The zoom itself may take other values, as fitWidth computes any percentage.
const int zoomSteps[] = {50, 75, 100, 125, 150, 200, 300};
}

// The order matters: the document is filled first because canvas and panels are built on it, the
// layout comes before the menus because these read the canvas and hang the menu bar on the layout,
// and the update calls come last because they look up the finished actions.
DesignerWindow::DesignerWindow(ReportComponent& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_text(report.uiTranslator())
{
    setObjectName(QStringLiteral("DesignerWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(1240, 860);

    // No slot of the window is connected yet, so nothing here reacts to this reset. That is why
    // the constructor calls the four update methods itself further down.
    m_document.reset(report.reportTemplate(), report.title(), report.fileName());
    // Sets the state to compare with from the start, so a window just opened counts as unmodified.
    takeAsSaved();

    buildLayout();
    buildMenus();
    connectDocument();
    // Enter in a property must not press a button of the window.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    updateCaption();
    updateActions();
    updatePageTabs();
    updateStatus();
    m_canvas->setFocus();
}

DesignerWindow::~DesignerWindow() = default;

// Creates an action owned by the window under a name by which command() and updateActions find it
// later, so names must be unique. The tooltip drops the mnemonic mark and adds the key: "&Save"
// with Ctrl+S gives "Save (Ctrl+S)". An empty key, also what a standard key without a binding on
// the platform gives, leaves both shortcut and tooltip unset.
QAction* DesignerWindow::action(const char* name, const QString& text, const QKeySequence& key, const QIcon& icon)
{
    auto* a = new QAction(icon, text, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove(QLatin1Char('&')),
                                                    key.toString(QKeySequence::NativeText)));
    }
    // Attaching the action to the window itself lets its shortcut work without depending on a menu
    // or tool bar that shows it.
    addAction(a);
    return a;
}

// Builds the widgets from the inside out: page tabs above the scrolled canvas on the left,
// properties above fields on the right, the status line below both. The tool bar and the menu bar
// are added to this layout later.
void DesignerWindow::buildLayout()
{
    m_canvas = new DesignerCanvas(m_document, m_text);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The resize that matters to the fitted zoom is the viewport's, not the window's: it also
    // comes when the splitter is dragged or a scroll bar appears. eventFilter picks it up.
    m_scroll->viewport()->installEventFilter(this);

    m_pages = new QTabBar;
    m_pages->setObjectName(QStringLiteral("pageTabs"));
    m_pages->setDrawBase(false);
    m_pages->setExpanding(false);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(m_pages);
    leftLayout->addWidget(m_scroll, 1);

    // The property panel gets only the names, collected once here; the field list gets the data
    // sets themselves.
    QStringList names;
    for (DataSet* dataSet : m_report.dataSets())
        names << dataSet->name();
    m_properties = new DesignerProperties(m_document, names, m_text);
    m_fields = new DesignerFields(m_report.dataSets(), m_text);
    auto* right = new QSplitter(Qt::Vertical);
    right->setObjectName(QStringLiteral("sidePanel"));
    right->addWidget(m_properties);
    right->addWidget(m_fields);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    right->setSizes({520, 300});
    // At least 300 pixels, or more when the property panel asks for more, so the splitter cannot
    // squeeze the panel below its own minimum.
    right->setMinimumWidth(std::max(300, m_properties->minimumWidth()));

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(right);
    // Extra width goes to the page; the side panel keeps its size when the window grows.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({900, 340});
    // Without this, dragging the handle far enough would hide the page or the side panel
    // completely.
    split->setChildrenCollapsible(false);

    m_selectionInfo = new QLabel;
    m_selectionInfo->setObjectName(QStringLiteral("selectionInfo"));
    m_position = new QLabel;
    m_position->setObjectName(QStringLiteral("pointerPosition"));
    // A reserved width keeps the selection text beside it steady while the coordinates change
    // length, as from "x 9.5 mm" to "x 110.5 mm".
    m_position->setMinimumWidth(170);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(6, 0, 6, 0);
    status->addWidget(m_selectionInfo, 1);
    status->addWidget(m_position);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(split, 1);
    layout->addLayout(status);
}

// Menus come before the tool bar, which reuses their actions by name and the band menu that
// buildInsertMenu stores. The panels are connected last, as the context menu draws on the same
// actions.
void DesignerWindow::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("designerMenu"));
    layout()->setMenuBar(bar);
    buildFileMenu(bar);
    buildEditMenu(bar);
    buildInsertMenu(bar);
    buildPageAndReportMenus(bar);
    buildViewMenu(bar);
    buildToolBar();
    connectPanels();
}

// Gives null for a name that no action bears, and callers use the result unchecked, so a renamed
// action must be renamed in every list that mentions it.
QAction* DesignerWindow::command(const char* name) const { return findChild<QAction*>(QLatin1String(name)); }

void DesignerWindow::buildFileMenu(QMenuBar* bar)
{
    QStyle* s = style();
    QMenu* file = bar->addMenu(m_text("[DES_MENU_FILE]", "&File"));
    QAction* newAct = action("actNew", m_text("[DES_NUOVO]", "&New"), QKeySequence::New,
                             s->standardIcon(QStyle::SP_FileIcon));
    QAction* openAct = action("actOpen", m_text("[DES_APRI]", "&Open…"), QKeySequence::Open,
                              s->standardIcon(QStyle::SP_DialogOpenButton));
    QAction* saveAct = action("actSave", m_text("[DES_SALVA]", "&Save"), QKeySequence::Save,
                              s->standardIcon(QStyle::SP_DialogSaveButton));
    QAction* saveAsAct = action("actSaveAs", m_text("[DES_SALVA_CON_NOME]", "Save &as…"), QKeySequence::SaveAs);
    QAction* previewAct = action("actPreview", m_text("[DES_ANTEPRIMA]", "Pre&view"), QKeySequence(Qt::Key_F5),
                                 designerIcon(DesignerIcon::Preview));
    QAction* closeAct = action("actClose", m_text("[DES_CHIUDI]", "&Close"), QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addActions({newAct, openAct, saveAct, saveAsAct});
    file->addSeparator();
    file->addAction(previewAct);
    file->addSeparator();
    file->addAction(closeAct);

    connect(newAct, &QAction::triggered, this, [this] { newReport(); });
    connect(openAct, &QAction::triggered, this, [this] { openReport(); });
    connect(saveAct, &QAction::triggered, this, [this] { save(); });
    connect(saveAsAct, &QAction::triggered, this, [this] { saveAs(); });
    connect(previewAct, &QAction::triggered, this, [this] { preview(); });
    // reject() ends in done(), so this command asks about unsaved changes just as Escape and the
    // window's close button do.
    connect(closeAct, &QAction::triggered, this, &QDialog::reject);
}

void DesignerWindow::buildEditMenu(QMenuBar* bar)
{
    QStyle* s = style();
    QMenu* edit = bar->addMenu(m_text("[DES_MENU_MODIFICA]", "&Edit"));
    QAction* undoAct = action("actUndo", m_text("[DES_ANNULLA_AZIONE]", "&Undo"), QKeySequence::Undo,
                              s->standardIcon(QStyle::SP_ArrowBack));
    QAction* redoAct = action("actRedo", m_text("[DES_RIPETI_AZIONE]", "&Redo"), QKeySequence::Redo,
                              s->standardIcon(QStyle::SP_ArrowForward));
    QAction* cutAct = action("actCut", m_text("[DES_TAGLIA]", "Cu&t"), QKeySequence::Cut);
    QAction* copyAct = action("actCopy", m_text("[DES_COPIA]", "&Copy"), QKeySequence::Copy);
    QAction* pasteAct = action("actPaste", m_text("[DES_INCOLLA]", "&Paste"), QKeySequence::Paste);
    QAction* deleteAct = action("actDelete", m_text("[DES_ELIMINA]", "&Delete"), QKeySequence::Delete,
                                s->standardIcon(QStyle::SP_TrashIcon));
    QAction* allAct = action("actSelectAll", m_text("[DES_SELEZIONA_TUTTO]", "Select &all"), QKeySequence::SelectAll);
    edit->addActions({undoAct, redoAct});
    edit->addSeparator();
    edit->addActions({cutAct, copyAct, pasteAct, deleteAct});
    edit->addSeparator();
    edit->addAction(allAct);

    // Undo and redo go straight to the document's stack; the window hears of them through
    // indexChanged in connectDocument.
    connect(undoAct, &QAction::triggered, &m_document.undoStack(), &QUndoStack::undo);
    connect(redoAct, &QAction::triggered, &m_document.undoStack(), &QUndoStack::redo);
    connect(cutAct, &QAction::triggered, this, [this] { cut(); });
    connect(copyAct, &QAction::triggered, this, [this] { copy(); });
    connect(pasteAct, &QAction::triggered, this, [this] { paste(); });
    connect(deleteAct, &QAction::triggered, this, [this] { deleteSelection(); });
    connect(allAct, &QAction::triggered, this, [this] { selectAll(); });
}

void DesignerWindow::buildInsertMenu(QMenuBar* bar)
{
    QMenu* insert = bar->addMenu(m_text("[DES_MENU_INSERISCI]", "&Insert"));
    QAction* textAct = action("actAddText", m_text("[DES_AGGIUNGI_TESTO]", "&Text"), QKeySequence(Qt::CTRL | Qt::Key_T),
                              designerIcon(DesignerIcon::Text));
    QAction* lineAct = action("actAddLine", m_text("[DES_AGGIUNGI_LINEA]", "&Line"), QKeySequence(Qt::CTRL | Qt::Key_L),
                              designerIcon(DesignerIcon::Line));
    QAction* shapeAct = action("actAddShape", m_text("[DES_AGGIUNGI_FORMA]", "&Shape"), QKeySequence(),
                               designerIcon(DesignerIcon::Shape));
    QAction* pictureAct = action("actAddPicture", m_text("[DES_AGGIUNGI_IMMAGINE]", "&Picture…"), QKeySequence(),
                                 designerIcon(DesignerIcon::Picture));
    QAction* barcodeAct = action("actAddBarcode", m_text("[DES_AGGIUNGI_CODICE_BARRE]", "Ba&r code"), QKeySequence(),
                                 designerIcon(DesignerIcon::Barcode));
    insert->addActions({textAct, lineAct, shapeAct, pictureAct, barcodeAct});
    m_bandMenu = insert->addMenu(designerIcon(DesignerIcon::Band), m_text("[DES_AGGIUNGI_BANDA]", "&Band"));
    m_bandMenu->setObjectName(QStringLiteral("bandMenu"));
    for (BandType type : allBandTypes) {
        // The byte array must stay alive while action() reads its characters; a temporary inside
        // an earlier statement would leave the pointer dangling.
        const QByteArray name = "actAddBand_" + bandTypeName(type).toLatin1();
        QAction* a = action(name.constData(), m_text.bandType(type), QKeySequence());
        // updateActions reads the band type back from this number to decide whether the entry can
        // be used.
        a->setData(int(type));
        m_bandMenu->addAction(a);
        connect(a, &QAction::triggered, this, [this, type] { addBand(type); });
    }
    // Which bands can still be added depends on the page shown, so the entries are checked again
    // each time the menu opens. The tool bar button and the context menu open this same menu and
    // share the check.
    connect(m_bandMenu, &QMenu::aboutToShow, this, &DesignerWindow::updateActions);

    connect(textAct, &QAction::triggered, this, [this] { addObject(ObjectKind::Text); });
    connect(lineAct, &QAction::triggered, this, [this] { addObject(ObjectKind::Line); });
    connect(shapeAct, &QAction::triggered, this, [this] { addObject(ObjectKind::Shape); });
    connect(pictureAct, &QAction::triggered, this, [this] { addObject(ObjectKind::Picture); });
    connect(barcodeAct, &QAction::triggered, this, [this] { addObject(ObjectKind::Barcode); });
}

void DesignerWindow::buildPageAndReportMenus(QMenuBar* bar)
{
    QMenu* pageMenu = bar->addMenu(m_text("[DES_MENU_PAGINA]", "&Page"));
    QAction* pageAct = action("actPageSettings", m_text("[DES_IMPOSTA_PAGINA]", "Page settings…"), QKeySequence(),
                              designerIcon(DesignerIcon::PageSetup));
    QAction* addPageAct = action("actAddPage", m_text("[DES_AGGIUNGI_PAGINA]", "&Add a page"), QKeySequence());
    QAction* deletePageAct = action("actDeletePage", m_text("[DES_ELIMINA_PAGINA]", "&Delete this page"),
                                    QKeySequence());
    pageMenu->addAction(pageAct);
    pageMenu->addSeparator();
    pageMenu->addActions({addPageAct, deletePageAct});

    QMenu* reportMenu = bar->addMenu(m_text("[DES_MENU_REPORT]", "&Report"));
    QAction* reportAct = action("actReportSettings", m_text("[DES_IMPOSTA_REPORT]", "Report settings…"),
                                QKeySequence());
    reportMenu->addAction(reportAct);

    connect(pageAct, &QAction::triggered, this, [this] { pageSettings(); });
    // The undo step takes the menu caption without its mnemonic mark: "&Add a page" becomes "Add a
    // page". Deleting a page works the same way.
    connect(addPageAct, &QAction::triggered, this,
            [this] { m_document.addPage(m_text("[DES_AGGIUNGI_PAGINA]", "&Add a page").remove(QLatin1Char('&'))); });
    connect(deletePageAct, &QAction::triggered, this, [this] {
        m_document.removePage(m_text("[DES_ELIMINA_PAGINA]", "&Delete this page").remove(QLatin1Char('&')));
    });
    connect(reportAct, &QAction::triggered, this, [this] { reportSettings(); });
}

void DesignerWindow::buildViewMenu(QMenuBar* bar)
{
    QMenu* view = bar->addMenu(m_text("[DES_MENU_VISTA]", "&View"));
    QAction* zoomInAct = action("actZoomIn", m_text("[DES_INGRANDISCI]", "Zoom &in"), QKeySequence::ZoomIn);
    QAction* zoomOutAct = action("actZoomOut", m_text("[DES_RIDUCI]", "Zoom &out"), QKeySequence::ZoomOut);
    QAction* fitAct = action("actFitWidth", m_text("[DES_ADATTA]", "&Fit the width"), QKeySequence());
    QAction* gridAct = action("actGrid", m_text("[DES_GRIGLIA]", "Snap to &grid"), QKeySequence(Qt::CTRL | Qt::Key_G),
                              designerIcon(DesignerIcon::Grid));
    gridAct->setCheckable(true);
    // Set before toggled is connected, so showing the canvas's present state does not send it back
    // to the canvas.
    gridAct->setChecked(m_canvas->snapToGrid());
    view->addActions({zoomInAct, zoomOutAct, fitAct});
    view->addSeparator();
    view->addAction(gridAct);

    connect(gridAct, &QAction::toggled, this, [this](bool on) { m_canvas->setSnapToGrid(on); });
    connect(zoomInAct, &QAction::triggered, this, [this] { zoomByStep(1); });
    connect(zoomOutAct, &QAction::triggered, this, [this] { zoomByStep(-1); });
    connect(fitAct, &QAction::triggered, this, &DesignerWindow::fitWidth);
}

// Moves to a neighbouring zoom step, up for 1 and down for -1. The fitted mode must end first:
// otherwise showZoom would go on showing "Fit width" and the next resize would undo the step.
void DesignerWindow::zoomByStep(int direction)
{
    m_fitted = false;
    m_canvas->setZoom(nextZoomStep(zoomSteps, m_canvas->zoom(), direction));
    showZoom();
}

// The tool bar: the commands a first-time user looks for, with words where they help.
void DesignerWindow::buildToolBar()
{
    auto* tools = new QToolBar;
    tools->setObjectName(QStringLiteral("designerTools"));
    tools->setIconSize(QSize(22, 22));
    tools->addActions({command("actNew"), command("actOpen"), command("actSave")});
    tools->addSeparator();
    tools->addActions({command("actUndo"), command("actRedo")});
    tools->addSeparator();
    // The text of the tool bar is a tool: it waits for a click on the page.
    QAction* textAct = command("actAddText");
    // A separate, checkable action: the menu's actAddText adds a text at once, while this one arms
    // the canvas and stays pressed until the text is placed or the tool is released. It borrows
    // caption and icon so both look alike.
    QAction* textToolAct = action("actTextTool", textAct->text(), QKeySequence(), textAct->icon());
    textToolAct->setCheckable(true);
    textToolAct->setToolTip(m_text("[DES_SUGG_STRUMENTO_TESTO]", "New text: click on the page where it goes"));
    for (QAction* a : {textToolAct, command("actAddLine"), command("actAddShape"), command("actAddPicture"),
                       command("actAddBarcode")})
        tools->addAction(a);
    auto* bandButton = new QToolButton;
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setIcon(designerIcon(DesignerIcon::Band));
    bandButton->setText(m_text("[DES_BANDA]", "Band"));
    bandButton->setToolTip(
        m_text("[DES_SUGG_BANDA]", "Add a band: a strip of the page printed once, on every page or for every row"));
    bandButton->setMenu(m_bandMenu);
    // The button has no command of its own, so one click opens the menu directly instead of
    // waiting for a long press or an arrow.
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bandButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tools->addWidget(bandButton);
    tools->addSeparator();
    tools->addAction(command("actDelete"));
    tools->addAction(command("actPageSettings"));
    tools->addSeparator();
    tools->addAction(command("actGrid"));
    m_gridStep = new QDoubleSpinBox;
    m_gridStep->setObjectName(QStringLiteral("gridStep"));
    m_gridStep->setRange(0.5, 20);
    m_gridStep->setDecimals(1);
    m_gridStep->setSingleStep(0.5);
    m_gridStep->setSuffix(QStringLiteral(" mm"));
    // Filled before valueChanged is connected below, so the canvas's own step is shown without
    // being set again.
    m_gridStep->setValue(m_canvas->gridStep());
    m_gridStep->setToolTip(m_text("[DES_PASSO_GRIGLIA]", "Grid spacing"));
    tools->addWidget(m_gridStep);
    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("zoomBox"));
    // This entry must stay first: showZoom selects it by index 0. Its data of -1 cannot be a
    // percentage and tells the slot below to fit the width.
    m_zoom->addItem(m_text("[DES_ADATTA_BREVE]", "Fit width"), -1);
    for (int percent : zoomSteps)
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
    m_zoom->setToolTip(m_text("[DES_ZOOM]", "Zoom"));
    tools->addWidget(m_zoom);
    tools->addSeparator();
    tools->addAction(command("actPreview"));
    for (const char* name : {"actAddText", "actAddLine", "actAddShape", "actAddPicture", "actPreview"})
        if (auto* b = qobject_cast<QToolButton*>(tools->widgetForAction(command(name))))
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Index 0 puts the tool bar above the splitter. The cast relies on buildLayout having given
    // the window a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, tools);

    // Pressing the tool arms the canvas for a text, releasing it disarms it. The focus moves to
    // the canvas so that the next keys reach the page and not the tool bar.
    connect(textToolAct, &QAction::toggled, this, [this](bool on) {
        m_canvas->setPlacing(on ? std::optional(ObjectKind::Text) : std::nullopt);
        if (on)
            m_canvas->setFocus();
    });
    // The way back: when the canvas leaves or enters placing by itself, the button follows.
    // setChecked emits toggled only on a real change, so the two connections cannot call each
    // other without end.
    connect(m_canvas, &DesignerCanvas::placingChanged, textToolAct, &QAction::setChecked);
    connect(m_gridStep, &QDoubleSpinBox::valueChanged, this, [this](double mm) { m_canvas->setGridStep(mm); });
    // activated comes only from the user, so showZoom can select entries without setting the zoom
    // again. It also comes when the entry already selected is chosen, so "Fit width" can be asked
    // for twice.
    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        const int percent = m_zoom->itemData(index).toInt();
        if (percent < 0) {
            fitWidth();
            return;
        }
        // Leaves the fitted mode; otherwise the next resize of the viewport would replace the
        // chosen percentage.
        m_fitted = false;
        m_canvas->setZoom(percent);
    });
}

// What the page, the property panel, the field list and the page tabs ask of the window.
void DesignerWindow::connectPanels()
{
    connect(m_canvas, &DesignerCanvas::placeRequested, this, &DesignerWindow::addObjectAt);
    connect(m_properties, &DesignerProperties::pageSettingsRequested, this, &DesignerWindow::pageSettings);
    connect(m_properties, &DesignerProperties::reportSettingsRequested, this, &DesignerWindow::reportSettings);
    // A field chosen in the list carries no position, so insertExpression may use the text cursor
    // or find a place itself. The drop connected next passes its point instead.
    connect(m_fields, &DesignerFields::insertRequested, this, [this](const QString& e) { insertExpression(e); });
    connect(m_canvas, &DesignerCanvas::expressionDropped, this,
            [this](const QString& e, QPointF at) { insertExpression(e, at); });
    // The menu is made anew for each click from the window's own actions, so their enabled state
    // is already right. An empty name in the list stands for a separator. The actions and the band
    // menu belong to the window and outlive this local menu.
    connect(m_canvas, &DesignerCanvas::contextMenuAt, this, [this](QPoint at) {
        QMenu menu(this);
        for (const char* name : {"actCut", "actCopy", "actPaste", "actDelete", "", "actAddText", "actAddLine",
                                 "actAddShape", "actAddPicture", "actAddBarcode", "", "actPageSettings"}) {
            if (*name)
                menu.addAction(findChild<QAction*>(QLatin1String(name)));
            else
                menu.addSeparator();
        }
        menu.addMenu(m_bandMenu);
        menu.exec(at);
    });
    connect(m_canvas, &DesignerCanvas::editTextRequested, m_properties, &DesignerProperties::focusText);
    connect(m_canvas, &DesignerCanvas::pointerAt, this, [this](QPointF mm) {
        m_position->setText(QStringLiteral("x %1 mm   y %2 mm").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    });
    // A tab bar reports -1 when it has no current tab, which is no page index.
    connect(m_pages, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_document.setPageIndex(index);
    });
}

// Keeps the window in step with the document, whoever changed it. The slots look up actions and
// tabs, so this must run after buildLayout and buildMenus.
void DesignerWindow::connectDocument()
{
    QUndoStack& undo = m_document.undoStack();
    // The index moves on a new step, on undo and on redo; each changes which of the two commands
    // are possible and the step names they show.
    connect(&undo, &QUndoStack::indexChanged, this, [this] {
        updateCaption();
        updateActions();
    });
    connect(&m_document, &DesignerDocument::modifiedChanged, this, &DesignerWindow::updateCaption);
    connect(&m_document, &DesignerDocument::selectionChanged, this, [this] {
        updateActions();
        updateStatus();
    });
    // An edit, or its undo, can add, remove or rename pages and move the selected object, so tabs
    // and status are both read again.
    connect(&m_document, &DesignerDocument::contentChanged, this, [this] {
        updatePageTabs();
        updateStatus();
    });
    connect(&m_document, &DesignerDocument::pageSwitched, this, &DesignerWindow::updatePageTabs);
}

// The document's flag is the cheap test and is asked first; only when it is set is the template
// serialised and compared. An object moved 5 mm and then moved back by hand leaves the flag set
// but the bytes equal, so it does not count as a change.
bool DesignerWindow::isModified() const
{
    return m_document.isModified() && TemplateFile::serialize(m_document.reportTemplate()) != m_savedBytes;
}

// Takes the present document as the saved state. The three fields belong together: the bytes serve
// isModified, the template and file name serve done() when changes are discarded. Call it after
// the document has its new content and file name, never before.
void DesignerWindow::takeAsSaved()
{
    m_saved = m_document.reportTemplate();
    m_savedBytes = TemplateFile::serialize(m_saved);
    m_savedFile = m_document.fileName();
}

void DesignerWindow::updateCaption()
{
    const QString file = m_document.fileName().isEmpty() ? m_text("[DES_SENZA_NOME]", "new report")
                                                         : QFileInfo(m_document.fileName()).fileName();
    // Gives for example "Report designer - invoice.frf *". All three values go in with one arg
    // call, so a file name that itself contains "%3" is not filled in again.
    setWindowTitle(QStringLiteral("%1 - %2%3")
                       .arg(m_text("[DES_TITOLO_FINESTRA]", "Report designer"), file,
                            isModified() ? QStringLiteral(" *") : QString()));
}

// Sets which commands can be used from the selection, the undo stack and the page. The named
// actions are used without a null check, so the menus must be complete before the first call.
void DesignerWindow::updateActions()
{
    const bool selected = !m_document.selection().isEmpty();
    QUndoStack& undo = m_document.undoStack();
    auto named = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    for (const char* name : {"actCut", "actCopy", "actDelete"})
        named(name)->setEnabled(selected);
    named("actUndo")->setEnabled(undo.canUndo());
    named("actRedo")->setEnabled(undo.canRedo());
    // Names the step that would be undone, as in "Undo: Add", and goes back to the plain caption
    // when the stack has nothing to undo. Redo does the same.
    named("actUndo")->setText(undo.canUndo()
                                  ? m_text("[DES_ANNULLA_AZIONE]", "&Undo") + QStringLiteral(": ") + undo.undoText()
                                  : m_text("[DES_ANNULLA_AZIONE]", "&Undo"));
    named("actRedo")->setText(undo.canRedo()
                                  ? m_text("[DES_RIPETI_AZIONE]", "&Redo") + QStringLiteral(": ") + undo.redoText()
                                  : m_text("[DES_RIPETI_AZIONE]", "&Redo"));
    // The last page cannot be removed, so the document keeps at least one.
    named("actDeletePage")->setEnabled(m_document.pageCount() > 1);
    // A page holds one band of each of these kinds at most.
    for (QAction* a : m_bandMenu->actions()) {
        const auto type = BandType(a->data().toInt());
        const bool single = type != BandType::GroupHeader && type != BandType::GroupFooter;
        // findBand gives a negative index when the page has no such band. With a page header
        // present its entry is greyed, while group headers and footers stay available because they
        // may repeat.
        a->setEnabled(!single || m_document.findBand(type) < 0);
    }
}

// Matches the tabs to the document's pages, reusing the tabs that exist and changing only the
// number that differs.
void DesignerWindow::updatePageTabs()
{
    // Adding, removing or selecting tabs would otherwise emit currentChanged and switch the
    // document's page in the middle of the update.
    QSignalBlocker block(m_pages);
    while (m_pages->count() > m_document.pageCount())
        m_pages->removeTab(m_pages->count() - 1);
    while (m_pages->count() < m_document.pageCount())
        m_pages->addTab(QString());
    for (int i = 0; i < m_document.pageCount(); ++i) {
        const QString name = m_document.reportTemplate().page(i).name;
        // A page without a name is numbered from one: index 1 reads "Page 2".
        m_pages->setTabText(i,
                            name.isEmpty() ? m_text("[DES_PAGINA]", "Page") + QStringLiteral(" %1").arg(i + 1) : name);
    }
    m_pages->setCurrentIndex(m_document.pageIndex());
    m_pages->setVisible(m_document.pageCount() > 1);
}

// Shows the paper size with nothing selected, a count for several objects, and name and measures
// for a single one.
void DesignerWindow::updateStatus()
{
    const QList<int>& selection = m_document.selection();
    if (selection.isEmpty()) {
        const TemplatePage& page = m_document.page();
        const QSizeF paper = page.paperSize();
        m_selectionInfo->setText(QStringLiteral("%1 × %2 mm").arg(paper.width()).arg(paper.height()));
        return;
    }
    if (selection.size() > 1) {
        m_selectionInfo->setText(m_text("[DES_SELEZIONATI]", "%1 objects selected").arg(selection.size()));
        return;
    }
    const ReportObject& o = *m_document.primary();
    // For a band only the vertical position and the height are shown, as in "Band1   y 20.0 mm
    // Height 15.0 mm".
    if (o.kind() == ObjectKind::Band) {
        m_selectionInfo->setText(QStringLiteral("%1   y %2 mm   %3 %4 mm")
                                     .arg(o.name)
                                     .arg(o.rect.y(), 0, 'f', 1)
                                     .arg(m_text("[DES_ALTEZZA]", "Height"))
                                     .arg(o.rect.height(), 0, 'f', 1));
        return;
    }
    m_selectionInfo->setText(QStringLiteral("%1   x %2 mm   y %3 mm   %4 × %5 mm")
                                 .arg(o.name)
                                 .arg(o.rect.x(), 0, 'f', 1)
                                 .arg(o.rect.y(), 0, 'f', 1)
                                 .arg(o.rect.width(), 0, 'f', 1)
                                 .arg(o.rect.height(), 0, 'f', 1));
}

// Makes the zoom box show the canvas's zoom or the fitted mode; it never changes the zoom itself.
void DesignerWindow::showZoom()
{
    QSignalBlocker block(m_zoom);
    if (m_fitted) {
        m_zoom->setCurrentIndex(0);
        return;
    }
    const int percent = int(std::lround(m_canvas->zoom()));
    int index = m_zoom->findData(percent);
    if (index < 0) {
        // A zoom outside the fixed steps gets an entry of its own, which stays in the list. At 110
        // the search fails, "110 %" is added after the eight first entries, and index 8 is
        // selected.
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
        index = m_zoom->count() - 1;
    }
    m_zoom->setCurrentIndex(index);
}

// Turns the fitted mode on and computes the zoom from the width free for the page. The mode lasts
// until a percentage or a zoom step is chosen; until then eventFilter calls this on each resize.
void DesignerWindow::fitWidth()
{
    m_fitted = true;
    // The scroll bar's width is taken off whether or not the bar is showing, so its appearance
    // cannot make the page too wide. The gutter counts once and the border on both sides.
    const double room = m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint().width()
                        - DesignerCanvas::gutter - 2 * DesignerCanvas::border;
    // The paper's width in pixels at 100 %. A page 210 mm wide at 96 dpi takes about 794 pixels;
    // with 700 pixels of room the zoom becomes about 88 %.
    const double paper = m_document.page().paperSize().width() * m_canvas->logicalDpiX() / 25.4;
    // A viewport not yet laid out or squeezed very small would give a useless or negative zoom.
    // The old zoom then stays, but the mode is on, so the next resize tries again.
    if (room > 50 && paper > 0)
        m_canvas->setZoom(room / paper * 100);
    showZoom();
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While the zoom fits the width, it follows the room the page has.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitted)
        fitWidth();
    // The event is passed on after the zoom is set, so the scroll area still handles its own
    // resize.
    return QDialog::eventFilter(watched, event);
}

// Tells whether the present content may be left. New, open and closing ask here first and stop on
// false.
bool DesignerWindow::mayDiscard()
{
    if (!isModified())
        return true;
    // Save, discard, or stay: leaving must never be the only way to keep them.
    const int choice = MessageBox::current().choose(
        windowTitle(),
        m_text("[DES_SALVARE_MODIFICHE]", "The report has changes that have not been saved. Do you want to save them?"),
        {m_text("[DES_SALVA]", "&Save"), m_text("[DES_SCARTA]", "&Discard"), m_text("[DES_ANNULLA]", "Cancel")}, this);
    // The answer is the position in the list of buttons: 0 saves, 1 discards, anything else stays.
    // A save that fails, or whose file dialog is cancelled, returns false, so the changes are not
    // lost. Discarding changes nothing here, and the document still counts as modified afterwards.
    if (choice == 0)
        return save();
    return choice == 1;
}

void DesignerWindow::showError(const QString& message)
{
    MessageBox::current().show(MessageBox::Kind::Error, windowTitle(), message, this);
}

void DesignerWindow::newReport()
{
    if (!mayDiscard())
        return;
    // The title is kept, but the file name is emptied, so the next save asks for a name instead of
    // writing over the earlier file.
    m_document.reset(ReportTemplate(), m_document.title(), QString());
    takeAsSaved();
    updateCaption();
}

namespace {
// Builds the filter in the form Qt file dialogs expect, entries parted by ";;": "Report templates
// (*.frf);;All files (*)".
QString templateFilter(const DesignerText& text)
{
    return text("[DES_FILTRO_MODELLI]", "Report templates") + QStringLiteral(" (*.frf);;")
           + text("[DES_FILTRO_TUTTI]", "All files") + QStringLiteral(" (*)");
}
}

void DesignerWindow::openReport()
{
    if (!mayDiscard())
        return;
    // Read only after mayDiscard, because a save made there may have given the document a new file
    // name and folder.
    const QFileInfo current(m_document.fileName());
    const QString folder = m_document.fileName().isEmpty() ? QDir::currentPath() : current.absolutePath();
    const QString path = FileDialogs::current().openFile(this, m_text("[DES_APRI_TITOLO]", "Open a report template"),
                                                         folder, templateFilter(m_text), current.fileName());
    if (path.isEmpty())
        return;
    try {
        // The file is loaded completely before reset is entered, so one that cannot be read leaves
        // the present document as it was, with only the error shown.
        m_document.reset(TemplateFile::load(path), m_document.title(), path);
    } catch (const AppError& error) {
        showError(m_text(error.text()));
        return;
    }
    takeAsSaved();
    updateCaption();
}

// Writes the template and, only once that has succeeded, marks the document as saved under this
// path. On an error the document keeps its old file name and its changes, and false tells save and
// mayDiscard to stop.
bool DesignerWindow::writeTo(const QString& path)
{
    try {
        TemplateFile::save(m_document.reportTemplate(), path);
    } catch (const AppError& error) {
        showError(m_text(error.text()));
        return false;
    }
    m_document.markSaved(path);
    // Must follow markSaved, because it takes the file name from the document.
    takeAsSaved();
    // Needed even when nothing was modified: saving under another name changes the caption without
    // changing the modified state.
    updateCaption();
    return true;
}

bool DesignerWindow::save()
{
    if (m_document.fileName().isEmpty())
        return saveAs();
    return writeTo(m_document.fileName());
}

bool DesignerWindow::saveAs()
{
    QString suggestion = m_document.fileName();
    // A report never saved is offered as report.frf in the current folder.
    if (suggestion.isEmpty())
        suggestion = QDir::current().filePath(QStringLiteral("report.frf"));
    QString path = FileDialogs::current().saveFile(this, m_text("[DES_SALVA_TITOLO]", "Save the report template"),
                                                   suggestion, templateFilter(m_text));
    // A cancelled dialog counts as not saved, which also keeps mayDiscard from going on.
    if (path.isEmpty())
        return false;
    return writeTo(Report::withExtension(path));
}

// Hands the component the unsaved template as well. If the changes are later discarded, done()
// puts the saved one back.
void DesignerWindow::preview()
{
    // The preview runs the template as it now stands, saved or not.
    m_report.setReportTemplate(m_document.reportTemplate(), m_document.fileName());
    m_report.setTitle(m_document.title());
    m_report.prepareAndPreview(this);
}

void DesignerWindow::addObject(ObjectKind kind) { addObjectAt(kind, std::nullopt); }

// Creates an object, finds its place and inserts it as one undo step. Until insert the object
// belongs to this method alone, so a cancelled picture choice simply drops it and leaves no step
// behind.
void DesignerWindow::addObjectAt(ObjectKind kind, std::optional<QPointF> click)
{
    std::unique_ptr<ReportObject> object = designer::newObject(m_document, kind);
    if (kind == ObjectKind::Picture && !m_properties->choosePicture(static_cast<PictureObject&>(*object)))
        return;
    // A step of 0 stands for no snapping.
    const double grid = m_canvas->snapToGrid() ? m_canvas->gridStep() : 0;
    const QPointF at = click ? designer::placeAtClick(m_document, object->rect.size(), *click, grid)
                             : designer::placeFor(m_document, object->rect.size(), {}, grid);
    object->rect.moveTopLeft(at);
    DesignerDocument::Objects added;
    // The object is empty after this move, so the code below asks kind and not the object.
    added.push_back(std::move(object));
    m_document.insert(std::move(added), m_text("[DES_AGGIUNGI]", "Add"));
    // Lets the user type the content at once. It must come after insert, since focusText works on
    // the object selected in the document.
    if (kind == ObjectKind::Text || kind == ObjectKind::Barcode)
        m_properties->focusText();
}

// The new band is offered the report's first data set, or an empty name when the report has none.
void DesignerWindow::addBand(BandType type)
{
    const QString dataSet = m_report.dataSets().isEmpty() ? QString() : m_report.dataSets().first()->name();
    DesignerDocument::Objects added;
    added.push_back(designer::newBand(m_document, type, dataSet));
    m_document.insert(std::move(added), m_text("[DES_AGGIUNGI]", "Add"));
}

// Puts a field into the report, trying the most specific target first: the text or bar code under
// a drop, then, without a drop point, the text that holds the cursor, and at last a new text
// object. Each way returns as soon as it has placed the field.
void DesignerWindow::insertExpression(const QString& expression, std::optional<QPointF> at)
{
    const QString label = m_text("[DES_INSERISCI_CAMPO]", "Insert");
    if (at) {
        // Dropped on a text: the field joins that text.
        const int hit = m_canvas->objectAt(*at);
        if (hit >= 0 && m_document.object(hit)->kind() == ObjectKind::Text) {
            m_document.setSelection({hit});
            m_document.change(
                {hit},
                [&](ReportObject& o) {
                    // The field is added to the end of the last line with no space between:
                    // "Total:" becomes "Total:" followed directly by the expression. A text
                    // without lines gets it as its first.
                    if (o.lines.isEmpty())
                        o.lines << expression;
                    else
                        o.lines.last() += expression;
                },
                label);
            return;
        }
        // Dropped on a bar code: the code holds that field.
        if (hit >= 0 && m_document.object(hit)->kind() == ObjectKind::Barcode) {
            m_document.setSelection({hit});
            // Unlike a text, a bar code has its whole content replaced, since it is to hold just
            // this one field.
            m_document.change(
                {hit}, [&](ReportObject& o) { o.lines = QStringList{expression}; }, label);
            return;
        }
    } else if (m_properties->insertIntoText(expression)) {
        // The field went in at the cursor, so no new object is made. A drop on an empty part of
        // the page never comes this way, even with the cursor in a text.
        return;
    }
    std::unique_ptr<ReportObject> text = designer::newObject(m_document, ObjectKind::Text);
    text->setText(expression);
    // An expression beginning with "[SUM(", in any mix of case, is taken for a total and placed by
    // way of the summary and footer bands; other fields go by way of the data band.
    const bool total = expression.startsWith(QLatin1String("[SUM("), Qt::CaseInsensitive);
    const double grid = m_canvas->snapToGrid() ? m_canvas->gridStep() : 0;
    // A dropped field has its top left corner exactly at the drop point, without snapping; the
    // grid counts only when the place is searched for.
    text->rect.moveTopLeft(
        at      ? *at
        : total ? designer::placeFor(m_document, text->rect.size(),
                                     {BandType::ReportSummary, BandType::GroupFooter, BandType::PageFooter}, grid)
                : designer::placeFor(m_document, text->rect.size(), {BandType::MasterData}, grid));
    DesignerDocument::Objects added;
    added.push_back(std::move(text));
    m_document.insert(std::move(added), label);
}

// Puts two forms on the clipboard: the objects in the designer's own format, which paste reads,
// and their text for other programs. Two texts "Name" and "Total" arrive elsewhere as two lines.
// With nothing selected the clipboard keeps what it has.
void DesignerWindow::copy()
{
    if (m_document.selection().isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(QLatin1String(designer::clipboardMime), designer::copyObjects(m_document, m_document.selection()));
    QStringList texts;
    for (int index : m_document.selection())
        texts += m_document.object(index)->lines;
    data->setText(texts.join(QLatin1Char('\n')));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void DesignerWindow::cut()
{
    // Must come before the removal, after which the selected objects are no longer there to copy.
    copy();
    m_document.remove(m_document.withBandContents(m_document.selection()),
                      m_text("[DES_TAGLIA]", "Cu&t").remove(QLatin1Char('&')));
}

// Accepts only the designer's own format; plain text from another program is ignored. The
// clipboard may also hand back no data at all, hence the null check.
void DesignerWindow::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(designer::clipboardMime)))
        return;
    DesignerDocument::Objects objects = designer::pasteObjects(m_document,
                                                               data->data(QLatin1String(designer::clipboardMime)));
    m_document.insert(std::move(objects), m_text("[DES_INCOLLA]", "&Paste").remove(QLatin1Char('&')));
}

void DesignerWindow::deleteSelection()
{
    // Removes the same set as cut, the selection widened by withBandContents, but leaves the
    // clipboard alone.
    m_document.remove(m_document.withBandContents(m_document.selection()),
                      m_text("[DES_ELIMINA]", "&Delete").remove(QLatin1Char('&')));
}

// Selects by position in the document's object list and leaves the bands out: with a band, a text
// and a line in that order the selection is 1 and 2.
void DesignerWindow::selectAll()
{
    QList<int> all;
    for (int i = 0; i < m_document.objectCount(); ++i)
        if (m_document.object(i)->kind() != ObjectKind::Band)
            all << i;
    m_document.setSelection(all);
}

void DesignerWindow::pageSettings()
{
    // The dialog works on a copy of the page's settings, so Cancel leaves the page untouched and
    // OK makes a single undo step.
    DesignerPageDialog dialog(PageSettings::of(m_document.page()), m_text, this);
    if (Modal::run(dialog) == QDialog::Accepted)
        m_document.setPageSettings(dialog.settings(), m_text("[DES_IMPOSTA_PAGINA_TITOLO]", "Page settings"));
}

void DesignerWindow::reportSettings()
{
    DesignerReportDialog dialog(m_document.title(), m_text, this);
    if (Modal::run(dialog) == QDialog::Accepted)
        m_document.setTitle(dialog.title(), m_text("[DES_IMPOSTA_REPORT_TITOLO]", "Report settings"));
}

// Accepting, rejecting and closing the window all end here. Returning before the base class is
// called keeps the window open.
void DesignerWindow::done(int result)
{
    // After this line a document still modified can only mean that the user chose to discard,
    // since a successful save makes isModified false. The branch below relies on that to hand back
    // the saved template.
    if (!mayDiscard())
        return;
    // The component keeps what the designer leaves: what was saved, when
    // the changes since were discarded.
    if (isModified())
        m_report.setReportTemplate(m_saved, m_savedFile);
    else
        m_report.setReportTemplate(m_document.reportTemplate(), m_document.fileName());
    m_report.setTitle(m_document.title());
    // Comes last because it hides the window and ends a modal run; by then the component already
    // holds its template and title.
    QDialog::done(result);
}

}
