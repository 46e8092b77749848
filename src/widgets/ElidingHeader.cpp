/*
 * Cuts a section's title to the width left after both margins and any sort arrow, in the style
 * option alone, so the model keeps the full title.
 */
#include "widgets/ElidingHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

void ElidingHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    // Must come first, as it fills in the text and the sort indicator used below.
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    int room = sectionSize(logicalIndex) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    if (option->sortIndicator != QStyleOptionHeader::None)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this);
    option->text = fontMetrics().elidedText(option->text, Qt::ElideRight, std::max(0, room));
}
