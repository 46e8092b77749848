/*
 * Measures the journal grid's columns once, then shares out the grid's width again at each resize.
 * The constructor takes a least and a full width for each column but the name and sums them;
 * spread() and the width queries work from those sums. The object is a child of the grid and is
 * deleted with it, while the model is read only during construction.
 */
#include "movements/JournalColumns.h"

#include "movements/JournalModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {
// The name's least width: most wine names whole.
constexpr int kNameCharacters = 30;
// What it has when the window opens: the longest names whole.
constexpr int kNameCharactersRoomy = 45;
constexpr int kName = data::JournalView::Name;
}

JournalColumns::JournalColumns(QTableView* grid, const JournalModel& model) : QObject(grid), m_grid(grid)
{
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(grid->font());
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1)
                       + metrics.averageCharWidth();
    for (int c = 0; c < data::JournalView::ColumnCount; ++c) {
        if (c == kName)
            continue;
        Fit& fit = m_fits[c];
        for (const QString& text : model.widestTexts(c))
            fit.least = std::max(fit.least, metrics.horizontalAdvance(text) + margin);
        // Never below the least width, so spread() has no negative extra to share out.
        fit.full = std::max(fit.least, header->sectionSizeHint(c));
        m_othersFull += fit.full;
        m_othersLeast += fit.least;
    }
    m_nameLeast = kNameCharacters * metrics.averageCharWidth() + margin;
    m_nameRoomy = kNameCharactersRoomy * metrics.averageCharWidth() + margin;
    // The header gives the name whatever the other columns leave, which is why spread() skips it.
    header->setSectionResizeMode(kName, QHeaderView::Stretch);
    grid->installEventFilter(this);
    spread();
}

int JournalColumns::widthAround() const
{
    return 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
}

int JournalColumns::widthWithNameAtLeast() const { return m_othersLeast + m_nameLeast + widthAround(); }

int JournalColumns::widthWithRoomyName() const { return m_othersFull + m_nameRoomy + widthAround(); }

bool JournalColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        spread();
    return QObject::eventFilter(watched, event);
}

void JournalColumns::spread()
{
    // Room beyond the texts, shared out in proportion to what each title
    // asks for, once the name has its least.
    const int columns = m_grid->width() - widthAround();
    const int spare = std::max(0, columns - m_nameLeast - m_othersLeast);
    const int wanted = m_othersFull - m_othersLeast;
    for (int c = 0; c < data::JournalView::ColumnCount; ++c) {
        if (c == kName)
            continue;
        const Fit& fit = m_fits[c];
        const int extra = fit.full - fit.least;
        // With 30 pixels spare of 60 wanted, a column whose title asks for 20 more gets 20 * 30 /
        // 60 = 10. The division rounds down, so the shares together never exceed the spare room.
        m_grid->setColumnWidth(c, spare >= wanted || wanted == 0 ? fit.full : fit.least + extra * spare / wanted);
    }
}
