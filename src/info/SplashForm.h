#pragma once
#include <QDateTime>
#include <QDialog>

class QFrame;
class QLabel;

// The splash window, shown while the program starts. The main window's
// creation translates titleLabel, loadingLabel and versionLabel, shows it before the database
// housekeeping and names each step in StepLabel; the start sequence hides it
// once the other windows exist, and hiding waits, painting and handling
// events, until it has been on screen for at least two seconds. A window that
// opens meanwhile (a message, a question) would be hidden under it, so the
// splash steps aside for good.
class TSplashForm : public QDialog {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);

    static constexpr int kMinimumShownMs = 2000;

    QFrame* contentPanel = nullptr;
    QLabel* pictureLabel = nullptr;
    QLabel* titleLabel = nullptr;   // "[SPLASH]"
    QLabel* versionLabel = nullptr; // "[VERSIONE] 04.03"
    QLabel* loadingLabel = nullptr; // "[CARICAMENTO]"
    QLabel* build_label = nullptr;  // never translated
    QLabel* StepLabel = nullptr;    // the step the start is in, already translated

    // Names the step and paints it at once: the start does not return to the
    // event loop until it is over.
    void showStep(const QString& text);

    // When it was last shown, by the program's clock; invalid until then.
    QDateTime shownAt() const { return m_shownAt; }

    // Hiding goes through here, so the wait happens while the splash is still
    // on screen.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void FormHide();
    // Holds the start until the splash has been up for kMinimumShownMs.
    void waitUntilShownLongEnough();

    QDateTime m_shownAt;
};
