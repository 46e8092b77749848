#pragma once
#include "data/CellarSummary.h"

#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QVBoxLayout;

// The cellar at a glance, on the main window's background: cards and
// bottles, the stock's value, the wines under their reorder level and those
// due soon, and the last movements. Each line is a link; activating it emits
// opened() with what it names ("cards", "value", "reorder", "due",
// "journal"). The figures are shown as given; the main window reads them
// when it is idle and again after every change.
class SummaryPanel : public QFrame {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString&)>;
    explicit SummaryPanel(QWidget* parent = nullptr);

    void showFigures(const data::CellarSummary& summary, const Translate& translate);
    // The texts shown, one per line, without their markup (for tests and hints).
    QStringList lines() const;

signals:
    void opened(const QString& what);

private:
    QLabel* link(const QString& name, const QString& what);

    QLabel* m_title = nullptr;
    QLabel* m_cards = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_reorder = nullptr;
    QLabel* m_due = nullptr;
    QLabel* m_movementsTitle = nullptr;
    QLabel* m_movements = nullptr;
};
