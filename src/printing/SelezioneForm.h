#pragma once
#include "data/CardSelection.h"
#include "data/DateRange.h"

#include <QDialog>
#include <QPointer>
#include <utility>

class CellarContext;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class DateEdit;

// The print-selection window: which cards a card printout takes (group,
// producer, supplier, type, wine-list flag) and in which order, or which days
// a journal printout takes. It holds no logic beyond filling its lists: the
// print run chooses its page, presets it and, once it is confirmed, takes
// what it holds for the printout's filters.
class TSelezioneForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelezioneForm(CellarContext& context, QWidget* parent = nullptr);
    ~TSelezioneForm() override;

    // The wine-card window's lookup boxes, which the narrowing lists copy
    // each time the window is shown; without them the lists are empty.
    struct ListSources {
        QPointer<QComboBox> gruppo;
        QPointer<QComboBox> produttore;
        QPointer<QComboBox> fornitore;
        QPointer<QComboBox> tipologia;
    };
    void setListSources(const ListSources& sources) { m_listSources = sources; }

    // Pages by name: "ENOCELL" (cards) and "GIORNALE" (journal).
    void setActivePage(const QString& name);
    QString activePage() const;

    // What the window holds: the cards a card printout keeps, the days a
    // journal printout keeps.
    data::CardSelection cardSelection() const;
    data::DateRange journalDays() const;

    // A sheet of `places` labels offers the place its first label goes on
    // (1 to places, the first by default); 0 hides the choice.
    void setLabelPlaces(int places);
    int firstLabel() const;

    QStackedWidget* reportPages = nullptr; // pages "ENOCELL" and "GIORNALE", no tabs
    QComboBox* selGruppo = nullptr;
    QComboBox* selproduttore = nullptr;
    QComboBox* selfornitore = nullptr;
    QComboBox* seltipologia = nullptr;
    QComboBox* selOrder = nullptr;
    QRadioButton* incarta = nullptr;
    QRadioButton* noincarta = nullptr;
    DateEdit* dadata = nullptr;
    DateEdit* adata = nullptr;
    QLabel* firstLabelCaption = nullptr;
    QSpinBox* selPrimaEtichetta = nullptr; // the first label's place on the sheet
    QPushButton* confirmButton = nullptr;  // OK, the default button
    QPushButton* cancelButton = nullptr;   // Cancel, also Escape

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildCardPage(QWidget* page);
    void buildJournalPage(QWidget* page);
    void setTabOrder();
    // The narrowing lists take the card window's lookup lists, keeping their text.
    void refillLists();

    CellarContext& m_context;
    ListSources m_listSources;
    int m_baseHeight = 0;
    std::pair<int, int> m_buttonTops;
};
