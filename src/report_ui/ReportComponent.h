#pragma once
#include "report/Report.h"
#include "report_ui/PreviewWindow.h"

#include <functional>

class QWidget;

namespace report {

// The report component the program keeps on its main window: the engine's
// report with its modal preview and designer.
class ReportComponent : public Report {
    Q_OBJECT
public:
    explicit ReportComponent(QObject* parent = nullptr) : Report(parent) {}

    // The modal, maximized preview; the pages are dropped when it closes. It
    // opens at the zoom the last one was left at.
    void showPreparedReport(PreparedReport pages, QWidget* parent = nullptr);
    // Prepares and previews; a failure beeps and shows the engine's message,
    // opens no preview and returns normally.
    void prepareAndPreview(QWidget* parent = nullptr);
    // The modal designer on the template held; a report without pages gets an
    // empty one first (A4 portrait, margins of 10 mm). The component keeps
    // what the designer leaves in it.
    void design(QWidget* parent = nullptr);

    // Further saves the next previews offer, until set again.
    struct ExtraSave {
        QString objectName, text;
        std::function<void(QWidget*)> save;
    };
    void setExtraSaves(QList<ExtraSave> saves) { m_extraSaves = std::move(saves); }

private:
    QList<ExtraSave> m_extraSaves;
    PreviewWindow::Zoom m_previewZoom; // the next preview opens as the last one was left
};

}
