#pragma once
#include "data/JournalView.h"
#include "widgets/FormPlacement.h"

#include <QDialog>
#include <functional>

class DateEdit;
class JournalModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class CellarContext;
class UserText;

// The movement journal on screen: every movement, narrowed by a date range
// and a search text (or to one wine's movements), sorted by any column, and
// a selected movement reversed after a question.
class TfrmGiornale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGiornale(CellarContext& context, QWidget* parent = nullptr);

    // Lists every movement at the next showing, or only those of one wine.
    void showAllMovements();
    void showMovementsOf(const data::JournalCriteria::Card& card);

    QLabel* fromDateLabel = nullptr;
    DateEdit* dadata = nullptr;
    QLabel* toDateLabel = nullptr;
    DateEdit* adata = nullptr;
    QLabel* searchLabel = nullptr;
    QLineEdit* ricerca = nullptr;
    QLabel* lblScheda = nullptr;
    QPushButton* btnTutti = nullptr;
    QTableView* journalGrid = nullptr;
    QLabel* lblConteggio = nullptr;
    QPushButton* btnStorna = nullptr;
    QPushButton* btnChiudi = nullptr;
    FormPlacement windowPlacement{this, QStringLiteral("GIORNALE")};

    JournalModel* model() const { return m_model; }

    void criteriaChanged();
    void btnStornaClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildComponents();
    void fitColumns();
    QString tr(const QString& token) const;
    QString tr(const UserText& text) const;
    // Reads the list again and selects `id` when listed, else the last row.
    void reloadSelecting(qint64 id);
    qint64 selectedId() const; // 0 when none
    void selectionChanged();

    CellarContext& m_context;
    JournalModel* m_model = nullptr;
    std::optional<data::JournalCriteria::Card> m_card;
};
