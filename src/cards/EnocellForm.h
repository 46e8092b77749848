#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;

// The wine-card window. (Being built: this is its first piece, the controls
// the rest of the program reads.)
class TfrmEnocell : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEnocell(QWidget* parent = nullptr);

    QLineEdit* ricerca = nullptr;
    // The seven lookup lists, in the order the main window rebuilds them.
    QComboBox* EDITGruppo = nullptr;
    QComboBox* EditZona = nullptr;
    QComboBox* EDITProduttore = nullptr;
    QComboBox* EditFORNITORE = nullptr;
    QComboBox* EditTipologia = nullptr;
    QComboBox* EditCapacita = nullptr;
    QComboBox* EditRegione = nullptr;
};
