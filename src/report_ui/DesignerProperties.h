#pragma once
#include "report_ui/DesignerDocument.h"
#include "report_ui/DesignerText.h"

#include <QScrollArea>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace report {

// The property panel: the selected object's text and properties, each change
// one undo step applied to every selected object it fits. With nothing
// selected it says how to begin.
class DesignerProperties : public QScrollArea {
    Q_OBJECT
public:
    DesignerProperties(DesignerDocument& document, QStringList dataSetNames, DesignerText text,
                       QWidget* parent = nullptr);

    // Puts the cursor in the text of the selected text object.
    void focusText();
    // Inserts at the text cursor of the selected text object, once the user
    // has put the cursor in its text; false otherwise (a new text is meant).
    bool insertIntoText(const QString& expression);
    // Asks for a picture file and puts it in the object; false when the user
    // cancels or the file is no picture (which is said).
    bool choosePicture(PictureObject& picture);

signals:
    void pageSettingsRequested();
    void reportSettingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Key {
        Name,
        X,
        Y,
        Width,
        Height,
        TextBody,
        Family,
        Size,
        Bold,
        Italic,
        Underline,
        Colour,
        Fill,
        HAlignment,
        VAlignment,
        Wrap,
        Stretch,
        Frame,
        FrameWidth,
        FrameColour,
        Format,
        LineWidth,
        LineColour,
        LineStyle,
        ShapeKind,
        ShapeFill,
        Radius,
        Picture,
        KeepAspect,
        BarcodeValue,
        BarcodeKind,
        BarcodeText,
        BarcodeColour,
        Type,
        DataSetName,
        Range,
        Filter,
        FilterCaption,
        Condition,
        NewPage,
        FirstPage,
        Repeat,
        Columns,
        ColumnPitch
    };

    // The panel, top to bottom: what to do with nothing selected, then one
    // group per kind of property, each shown only when it fits the selection.
    void build();
    void addStartHints(QVBoxLayout* layout);
    QGroupBox* buildGeometryGroup();
    QGroupBox* buildTextGroup();
    void addTextBody(QFormLayout* form);
    void addFontRows(QFormLayout* form);
    void addAlignmentRows(QFormLayout* form);
    void addFrameRows(QFormLayout* form);
    void addFormatRow(QFormLayout* form);
    QGroupBox* buildDrawingGroup();
    QGroupBox* buildPictureGroup();
    QGroupBox* buildBarcodeGroup();
    QGroupBox* buildBandGroup();
    // The label of the undo step that a property change makes.
    QString changeCaption() const { return m_text("[DES_MODIFICA]", "Change"); }
    void refresh();
    QGroupBox* group(const char* name, const QString& title, QFormLayout*& form);
    QDoubleSpinBox* millimetreBox(const char* name, double minimum, double maximum, bool fine);
    QDoubleSpinBox* millimetres(const char* name, double minimum, double maximum, Key key,
                                std::function<void(int, ReportObject&, double)> set);
    QComboBox* editableList(const char* name, const QStringList& items, Key key,
                            std::function<void(ReportObject&, const QString&)> set);
    QCheckBox* check(const char* name, const QString& text, Key key, std::function<void(ReportObject&, bool)> set);
    QToolButton* colourButton(const char* name, bool allowNone, Key key,
                              std::function<void(ReportObject&, QColor)> set);
    void showColour(QToolButton* button, const QColor& colour);

    // Applies set to the selected objects of kind (every kind when Band is
    // not meant: see apply's callers) as one undo step.
    void apply(Key key, const QString& label, const std::function<bool(int, ReportObject&)>& set);

    DesignerDocument& m_document;
    QStringList m_dataSets;
    DesignerText m_text;
    bool m_refreshing = false;
    bool m_cursorPlaced = false; // in the text of the object selected

    QLabel* m_hint = nullptr;
    QWidget* m_blankButtons = nullptr;
    QGroupBox* m_geometryGroup = nullptr;
    QFormLayout* m_geometryForm = nullptr;
    QLineEdit* m_name = nullptr;
    QDoubleSpinBox *m_x = nullptr, *m_y = nullptr, *m_width = nullptr, *m_height = nullptr;

    QGroupBox* m_textGroup = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QComboBox* m_family = nullptr;
    QDoubleSpinBox* m_size = nullptr;
    QToolButton *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QToolButton *m_colour = nullptr, *m_fill = nullptr;
    QComboBox *m_hAlign = nullptr, *m_vAlign = nullptr;
    QCheckBox *m_wrap = nullptr, *m_stretch = nullptr;
    QCheckBox *m_frameLeft = nullptr, *m_frameTop = nullptr, *m_frameRight = nullptr, *m_frameBottom = nullptr;
    QDoubleSpinBox* m_frameWidth = nullptr;
    QToolButton* m_frameColour = nullptr;
    QComboBox* m_format = nullptr;

    QGroupBox* m_drawingGroup = nullptr;
    QFormLayout* m_drawingForm = nullptr;
    QComboBox* m_shape = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QToolButton* m_lineColour = nullptr;
    QComboBox* m_lineStyle = nullptr;
    QToolButton* m_shapeFill = nullptr;
    QDoubleSpinBox* m_radius = nullptr;

    QGroupBox* m_pictureGroup = nullptr;
    QPushButton* m_loadPicture = nullptr;
    QCheckBox* m_keepAspect = nullptr;

    QGroupBox* m_barcodeGroup = nullptr;
    QLineEdit* m_barcodeValue = nullptr;
    QComboBox* m_barcodeType = nullptr;
    QCheckBox* m_barcodeText = nullptr;
    QToolButton* m_barcodeColour = nullptr;

    QGroupBox* m_bandGroup = nullptr;
    QFormLayout* m_bandForm = nullptr;
    QComboBox* m_bandType = nullptr;
    QComboBox* m_dataSet = nullptr;
    QComboBox* m_range = nullptr;
    QLineEdit* m_filter = nullptr;
    QLineEdit* m_filterCaption = nullptr;
    QLineEdit* m_condition = nullptr;
    QCheckBox *m_newPage = nullptr, *m_firstPage = nullptr, *m_repeat = nullptr;
    QSpinBox* m_columns = nullptr;
    QDoubleSpinBox* m_columnPitch = nullptr;
};

}
