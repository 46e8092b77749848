#pragma once
#include <QDialog>

// The splash window. (Being built.)
class TSplashForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
};
