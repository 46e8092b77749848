#pragma once
#include <QDialog>

class CellarContext;
class QFrame;
class QLabel;
class QPushButton;

// The about window: the program's title, version and description and the
// vendor's details. Translated once, when it is created; opened from the help
// menu as often as the user likes.
class TfrmInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfo(CellarContext& context, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr; // the vendor's name
    QLabel* Label4 = nullptr;      // "[TITOLO] 04.03"
    QLabel* Comments = nullptr;    // "[DESCRIZIONE_SOFTWARE]"
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr; // postal address
    QLabel* Label3 = nullptr; // telephone
    QLabel* Label1 = nullptr; // web address, opens the site
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void openVendorSite();
};
