#pragma once
#include "data/JournalView.h"

#include <QObject>
#include <array>

class JournalModel;
class QTableView;

// The widths of the journal grid's columns. Each column but the name is as
// wide as its translated title and its widest text, measured in the grid's
// font, so all grow with the font on a denser screen; the name takes the rest.
// When the grid is too narrow for that, the other columns give up their room
// beyond their texts (their titles cut short) before the name drops below a
// readable width.
class JournalColumns : public QObject {
    Q_OBJECT
public:
    // Measures the columns; call once the titles are translated. Keeps the
    // widths fitted to the grid's width from then on.
    JournalColumns(QTableView* grid, const JournalModel& model);

    // What the grid needs around its columns, and the widths that leave the
    // name its least and its roomy width, for sizing the window.
    int widthAround() const;
    int widthWithNameAtLeast() const;
    int widthWithRoomyName() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void spread();

    struct Fit {
        int full = 0;  // the title and the texts whole
        int least = 0; // the texts whole
    };
    QTableView* m_grid;
    std::array<Fit, data::JournalView::ColumnCount> m_fits{};
    int m_nameLeast = 0, m_nameRoomy = 0;
    int m_othersFull = 0, m_othersLeast = 0;
};
