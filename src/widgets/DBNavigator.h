#pragma once
#include <QStringList>
#include <QWidget>

class QToolButton;

namespace db {
class Table;
}

// The record navigator: four flat buttons (First, Prior, Next, Last) that move
// a table's current row. A button is disabled where it could not move the row
// (the first two on the first row, the last two on the last row); disabling the
// navigator disables all four.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last };

    explicit DBNavigator(db::Table& table, QWidget* parent = nullptr);

    QToolButton* button(Button which) const { return m_buttons[which]; }
    // Hints of the buttons, First to Last.
    void setHints(const QStringList& hints);

private:
    void followTable();

    db::Table& m_table;
    QToolButton* m_buttons[4] = {};
};
