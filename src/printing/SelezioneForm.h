#pragma once
#include <QDialog>

class QComboBox;
class QRadioButton;
class QStackedWidget;
class DateEdit;

// The print-selection window. (Being built: this is its first piece, the
// controls the record filters read.)
class TSelezioneForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelezioneForm(QWidget* parent = nullptr);

    QStackedWidget* Notebook1 = nullptr; // pages "ENOCELL" and "GIORNALE"
    QComboBox* selGruppo = nullptr;
    QComboBox* selproduttore = nullptr;
    QComboBox* selfornitore = nullptr;
    QComboBox* seltipologia = nullptr;
    QComboBox* selOrder = nullptr;
    QRadioButton* incarta = nullptr;
    QRadioButton* noincarta = nullptr;
    DateEdit* dadata = nullptr;
    DateEdit* adata = nullptr;
};
