/*
 * Four buttons that move a table's current row and follow it. A click calls the table's own move
 * method and nothing else; the buttons are enabled or disabled when the table signals a new row, a
 * reset or a change of state, so moves made elsewhere count as well. The table is held by
 * reference and must outlive the navigator.
 */
#include "widgets/DBNavigator.h"

#include "db/Table.h"
#include "widgets/ErrorGuard.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

DBNavigator::DBNavigator(db::Table& table, QWidget* parent) : QWidget(parent), m_table(table)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The order must match the Button enumeration, because the loop index becomes the index in
    // m_buttons that button() and followTable use.
    const struct {
        const char* name;
        QStyle::StandardPixmap icon;
        void (db::Table::*move)();
    } buttons[] = {
        {"First", QStyle::SP_MediaSkipBackward, &db::Table::first},
        {"Prior", QStyle::SP_MediaSeekBackward, &db::Table::prior},
        {"Next", QStyle::SP_MediaSeekForward, &db::Table::next},
        {"Last", QStyle::SP_MediaSkipForward, &db::Table::last},
    };
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(buttons[i].name));
        b->setAutoRaise(true);
        // A click leaves the keyboard focus in the control that had it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(style()->standardIcon(buttons[i].icon));
        b->setIconSize(QSize(16, 16));
        // The handler needs the table alone. Reaching it through the
        // navigator (m_table.*move in a lambda holding this) is what GCC's
        // vptr sanitizer misreads, checking the lambda's own copy as if it
        // were the navigator.
        const auto move = buttons[i].move;
        db::Table* table = &m_table;
        connect(b, &QToolButton::clicked, this, guard::wrap([table, move] { (table->*move)(); }));
        row->addWidget(b);
        m_buttons[i] = b;
    }
    connect(&table, &db::Table::currentChanged, this, &DBNavigator::followTable);
    connect(&table, &db::Table::viewReset, this, &DBNavigator::followTable);
    connect(&table, &db::Table::stateChanged, this, &DBNavigator::followTable);
    followTable();
}

void DBNavigator::setHints(const QStringList& hints)
{
    // A shorter list leaves the remaining tooltips as they are; extra hints are ignored.
    for (int i = 0; i < 4 && i < hints.size(); ++i)
        m_buttons[i]->setToolTip(hints.at(i));
}

void DBNavigator::followTable()
{
    const bool open = m_table.isOpen();
    // For a closed table, row -1 and count 0 make both conditions below false, so all four buttons
    // go off.
    const int row = open ? m_table.currentRow() : -1;
    const int count = open ? m_table.recordCount() : 0;
    const bool canGoBack = row > 0;
    // With 3 records, row 2 is the last: 2 < 2 is false, so Next and Last go off while First and
    // Prior stay on.
    const bool canGoOn = row >= 0 && row < count - 1;
    m_buttons[First]->setEnabled(canGoBack);
    m_buttons[Prior]->setEnabled(canGoBack);
    m_buttons[Next]->setEnabled(canGoOn);
    m_buttons[Last]->setEnabled(canGoOn);
}
