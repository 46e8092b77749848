#pragma once
#include "data/WineListSettings.h"
#include "widgets/FormPlacement.h"

#include <QDialog>
#include <functional>

class CellarContext;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The wine list's settings: its sections in order, each with its title in
// Italian and in English and the card types it gathers, the currency and the
// rounding of the prices guests read, and the address of its web page.
// Opened from the maintenance window and the print menu; Confirm stores all
// of it at once, Cancel nothing.
class TfrmCartaVini : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCartaVini(CellarContext& context, QWidget* parent = nullptr);

    // What the window shows: the stored settings, read again at each opening.
    const data::WineListSettings& edited() const { return m_edited; }
    // Called once the settings were stored.
    std::function<void()> stored;

    QListWidget* lstSezioni = nullptr;
    QPushButton* btnSezioneNuova = nullptr;
    QPushButton* btnSezioneElimina = nullptr;
    QPushButton* btnSezioneSu = nullptr;
    QPushButton* btnSezioneGiu = nullptr;
    QGroupBox* sectionBox = nullptr; // the section chosen
    QLineEdit* EditNomeIt = nullptr;
    QLineEdit* EditNomeEn = nullptr;
    QPlainTextEdit* memoTipologie = nullptr;
    QListWidget* lstSenzaSezione = nullptr; // card types no section gathers
    QPushButton* btnAggiungiTipologia = nullptr;
    QGroupBox* pricesBox = nullptr; // prices and page
    QLineEdit* EditValuta = nullptr;
    QComboBox* cmbPosizioneValuta = nullptr;
    QComboBox* cmbArrotondamento = nullptr;
    QLineEdit* EditIndirizzo = nullptr;
    QPushButton* btnConferma = nullptr;
    QPushButton* btnAnnulla = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildSectionList();
    void buildSectionGroup();
    void buildPriceGroup();
    void connectEdits();
    // The stored settings into the window.
    void readStored();
    void showSections(int current);
    void showChosenSection();
    // The edits of the chosen section into the settings shown.
    void takeSectionEdits();
    void refreshUngathered();
    void addSection();
    void removeSection();
    void moveSection(int by);
    void addChosenType();
    // Stores the settings; the window closes only when they were stored.
    void confirm();

    CellarContext& m_context;
    data::WineListSettings m_edited;
    QStringList m_typesInUse;
    bool m_showing = false; // the edits are being filled, not typed into
    FormPlacement windowPlacement{this, QStringLiteral("CARTAVINI")};
};
