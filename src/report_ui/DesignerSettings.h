#pragma once
#include "report_ui/DesignerDocument.h"
#include "report_ui/DesignerText.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;

namespace report {

// Paper size, orientation and margins of the page shown.
class DesignerPageDialog : public QDialog {
    Q_OBJECT
public:
    DesignerPageDialog(const PageSettings& settings, const DesignerText& text, QWidget* parent = nullptr);
    PageSettings settings() const;
    // OK is refused while the margins leave no room to print.
    void done(int result) override;

private:
    void paperChosen(int index);
    void matchPaper();

    PageSettings m_settings;
    DesignerText m_text;
    QComboBox* m_paper = nullptr;
    QDoubleSpinBox *m_width = nullptr, *m_height = nullptr;
    QRadioButton *m_portrait = nullptr, *m_landscape = nullptr;
    QDoubleSpinBox *m_left = nullptr, *m_top = nullptr, *m_right = nullptr, *m_bottom = nullptr;
};

// The report's title: the caption of its preview and the name its saved files suggest.
class DesignerReportDialog : public QDialog {
    Q_OBJECT
public:
    DesignerReportDialog(const QString& title, const DesignerText& text, QWidget* parent = nullptr);
    QString title() const;

private:
    QLineEdit* m_title = nullptr;
};

}
