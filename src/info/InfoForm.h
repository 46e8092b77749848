#pragma once
#include <QDialog>

// The about window. (Being built.)
class TfrmInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget* parent = nullptr);
};
