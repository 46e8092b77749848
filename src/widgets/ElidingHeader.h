#pragma once
#include <QHeaderView>

// A grid header whose titles, when wider than their columns, end in an
// ellipsis rather than being clipped at whichever end their alignment
// leaves out.
class ElidingHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};
