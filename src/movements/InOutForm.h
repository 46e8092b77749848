#pragma once
#include <QDialog>

class QLineEdit;

// The load and unload window. (Being built: this is its first piece.)
class TfrmInOut : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInOut(QWidget* parent = nullptr);

    QLineEdit* ckdescrizione = nullptr;
};
