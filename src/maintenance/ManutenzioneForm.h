#pragma once
#include <QDialog>

// The maintenance window. (Being built.)
class TManutenzioneForm : public QDialog {
    Q_OBJECT
public:
    explicit TManutenzioneForm(QWidget* parent = nullptr);
};
