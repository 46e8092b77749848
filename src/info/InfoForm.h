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

    QFrame* contentPanel = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr; // the vendor's name
    QLabel* titleLabel = nullptr;  // "[TITOLO] 04.03"
    QLabel* Comments = nullptr;    // "[DESCRIZIONE_SOFTWARE]"
    QFrame* separator = nullptr;
    QLabel* addressLabel = nullptr;    // postal address
    QLabel* telephoneLabel = nullptr;  // telephone
    QLabel* webAddressLabel = nullptr; // web address, opens the site
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void openVendorSite();
};
