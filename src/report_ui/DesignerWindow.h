#pragma once
#include "report_ui/DesignerDocument.h"
#include "report_ui/DesignerText.h"

#include <QByteArray>
#include <QDialog>
#include <QPointF>
#include <optional>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QTabBar;

namespace report {

class DesignerCanvas;
class DesignerFields;
class DesignerProperties;
class ReportComponent;

// The report designer: a modal window on the report component's template.
// It edits a copy; when it closes, the component keeps what the designer
// leaves: the template as it stands, or, when the user discards unsaved
// changes, as it was last opened or saved. Files are read and written
// through the file dialogs the user answers; saving replaces a file only
// once the new one is written whole.
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    explicit DesignerWindow(ReportComponent& report, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    DesignerDocument& document() { return m_document; }
    DesignerCanvas* canvas() const { return m_canvas; }
    // The template differs from what was last opened or saved.
    bool isModified() const;

    // The commands of the menus, by name.
    void newReport();
    void openReport();
    bool save();
    bool saveAs();
    void preview();
    void addObject(ObjectKind kind);
    // At the place of a click on the page (mm), or without one as from the menu.
    void addObjectAt(ObjectKind kind, std::optional<QPointF> click);
    void addBand(BandType type);
    // Into the selected text at its cursor, else as a new text (at a point when given).
    void insertExpression(const QString& expression, std::optional<QPointF> at = std::nullopt);
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    void pageSettings();
    void reportSettings();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* action(const char* name, const QString& text, const QKeySequence& key, const QIcon& icon = {});
    // The menu bar and the tool bar; each menu connects its own commands.
    void buildMenus();
    void buildFileMenu(QMenuBar* bar);
    void buildEditMenu(QMenuBar* bar);
    void buildInsertMenu(QMenuBar* bar);
    void buildPageAndReportMenus(QMenuBar* bar);
    void buildViewMenu(QMenuBar* bar);
    void buildToolBar();
    void connectPanels();
    QAction* command(const char* name) const; // an action of the menus, by its object name
    void zoomByStep(int direction);           // to the next step of the zoom list, up (1) or down (-1)
    void buildLayout();
    void connectDocument();
    void updateCaption();
    void updateActions();
    void updatePageTabs();
    void updateStatus();
    void showZoom();
    void fitWidth();
    // Asks before unsaved changes are lost; true to go ahead.
    bool mayDiscard();
    bool writeTo(const QString& path);
    void takeAsSaved();
    void showError(const QString& message);

    ReportComponent& m_report;
    DesignerText m_text;
    DesignerDocument m_document;
    ReportTemplate m_saved;  // as last opened or saved
    QByteArray m_savedBytes; // the same, as the file holds it
    QString m_savedFile;

    DesignerCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    DesignerProperties* m_properties = nullptr;
    DesignerFields* m_fields = nullptr;
    QTabBar* m_pages = nullptr;
    QComboBox* m_zoom = nullptr;
    QDoubleSpinBox* m_gridStep = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_selectionInfo = nullptr;
    QMenu* m_bandMenu = nullptr;
    bool m_fitted = true; // the zoom follows the window's width
};

}
