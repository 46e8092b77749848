#pragma once
#include <QIcon>

// The pictures of the wine-card window's buttons, drawn rather than shipped so
// the window looks the same on every desktop, icon theme or none.
enum class CardIcon {
    Exit,
    New,
    Modify,
    Delete,
    List,
    Search,
    ClearSearch,
    TastingCard,
    Document,
    Recompute,
    OpenFile,
    Attach,
};

QIcon cardIcon(CardIcon which);
