#pragma once
#include <QDialog>
#include <functional>

class CellarContext;
class DateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The maintenance window: purges the movement journal up to a chosen day and
// edits the two settings of the configuration row, the owner's name and the
// default markup. The main window puts the configuration row into editing
// before showing it; closing the window, however it is closed, stores the row.
class TManutenzioneForm : public QDialog {
    Q_OBJECT
public:
    explicit TManutenzioneForm(CellarContext& context, QWidget* parent = nullptr);

    QGroupBox* purgeBox = nullptr; // the journal purge
    DateEdit* purgeDateEdit = nullptr;
    QToolButton* btnPulizia = nullptr;
    QGroupBox* settingsBox = nullptr; // the settings
    QLabel* ownerLabel = nullptr;
    QLineEdit* ownerEdit = nullptr; // Utente
    QLabel* markupLabel = nullptr;
    QLineEdit* markupEdit = nullptr;     // Ricarico
    QPushButton* btnCartaVini = nullptr; // the wine list's settings

    // Shows the wine list's settings; without it the button is disabled.
    std::function<void()> showWineListSettings;

    void btnPuliziaClick();

    // Reached by the close box, Escape and any other way of closing.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildPurgeGroup();
    void buildSettingsGroup();
    // The day in purgeDateEdit; 0 when it is empty or does not read as a date.
    double chosenDay() const;
    // Asks, removes every journal row up to the chosen day and says so.
    void purgeJournalUpToChosenDay();
    bool FormClose();
    // Writes the edits into the configuration row and posts it; false when
    // the window has to stay open.
    bool storeSettings();

    CellarContext& m_context;
};
