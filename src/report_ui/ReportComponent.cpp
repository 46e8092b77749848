/*
 * Runs the preview and the designer as modal windows that live on the stack of the call.
 * prepareAndPreview() hands its finished pages to showPreparedReport(), which feeds the remembered
 * zoom and the extra saves into the window before running it.
 */
#include "report_ui/ReportComponent.h"

#include "core/Errors.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "report_ui/DesignerDocument.h"
#include "report_ui/DesignerWindow.h"

#include <QApplication>

namespace report {

void ReportComponent::showPreparedReport(PreparedReport pages, QWidget* parent)
{
    PreviewWindow preview(std::move(pages), uiTranslator(), parent);
    preview.setWindowTitle(title());
    preview.setWindowState(Qt::WindowMaximized);
    preview.setZoom(m_previewZoom.mode, m_previewZoom.percent);
    for (const ExtraSave& extra : std::as_const(m_extraSaves))
        preview.addSaveChoice(extra.objectName, extra.text, extra.save);
    Modal::run(preview);
    // Read back while the window object still exists; both mode and percentage are kept, so a
    // fitted preview is fitted again next time.
    m_previewZoom = preview.zoom();
}

void ReportComponent::prepareAndPreview(QWidget* parent)
{
    PreparedReport pages;
    try {
        pages = prepare();
    } catch (const Abort&) {
        // An aborted preparation ends quietly, without beep or message.
        return;
    } catch (const AppError& error) {
        QApplication::beep();
        MessageBox::current().show(MessageBox::Kind::Error, title(), error.message(uiTranslator()), parent);
        return;
    } catch (const std::bad_alloc&) {
        QApplication::beep();
        const UserText noMemory("[REP_ERR_MEMORIA]", "There is not enough memory to prepare the report");
        MessageBox::current().show(MessageBox::Kind::Error, title(), noMemory.text(uiTranslator()), parent);
        return;
    }
    showPreparedReport(std::move(pages), parent);
}

void ReportComponent::design(QWidget* parent)
{
    // Added to the held template before the designer is constructed on it, so the designer starts
    // with a page.
    if (pageCount() == 0)
        reportTemplate().pages.push_back(DesignerDocument::blankPage());
    DesignerWindow designer(*this, parent);
    designer.setWindowState(Qt::WindowMaximized);
    Modal::run(designer);
}

}
