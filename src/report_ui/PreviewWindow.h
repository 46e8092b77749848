#pragma once
#include "report/Prepared.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class PageView;

// The preview of prepared pages: page through, zoom, search the text, print,
// save as PDF, text, RTF or a prepared-report file, open such a file again.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    enum class ZoomMode { FitWidth, WholePage, Percent };
    enum class Format { Pdf, Text, Rtf, Prepared };
    struct Zoom {
        ZoomMode mode = ZoomMode::FitWidth;
        int percent = 100;
    };

    PreviewWindow(PreparedReport report, std::function<QString(const QString&)> translate, QWidget* parent = nullptr);

    const PreparedReport& report() const { return m_report; }
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    void setZoom(ZoomMode mode, int percent = 100);
    Zoom zoom() const { return {m_mode, m_percent}; }
    double pixelsPerMm() const { return m_scale; }
    // Finds the text after the last match, case-insensitively, wrapping round
    // once; shows the page and marks the line. False (and a beep) when absent,
    // and the mark of the last match goes.
    bool findNext(const QString& text);
    // Asks for a file name through FileDialogs, offering the printout's title
    // and today's date ("Cellar inventory 2026-12-20.pdf").
    void saveAs(Format format);
    void openPrepared(); // likewise
    void print();
    // A further entry of the save menu, for a save that knows the rows
    // behind the pages (the printout's rows as CSV).
    void addSaveChoice(const QString& objectName, const QString& text, std::function<void(QWidget*)> save);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString ui(const char* token, const char* english) const;
    QToolButton* button(const QString& name, const QString& text, const QString& tip, const QKeySequence& key);
    void refresh();
    void showReport(PreparedReport report);

    PreparedReport m_report;
    std::function<QString(const QString&)> m_translate;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::FitWidth;
    int m_percent = 100;
    double m_scale = 1;
    // The last match: page, primitive and line.
    int m_foundPage = -1, m_foundItem = -1, m_foundLine = -1;

    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_status = nullptr;
    class QMenu* m_saveMenu = nullptr;
};

}
