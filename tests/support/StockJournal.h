#pragma once
#include "TempDataDir.h"

#include <QString>
#include <QStringList>

// The cards whose stock is not the sum of their movements in the journal
// (a movement belongs to the card with its code, name and vintage), by
// name: empty when every card's stock equals its journal.
inline QStringList cardsOffTheirJournal(const TempDataDir& dir)
{
    QStringList off;
    const int cards = dir.scalar(QStringLiteral("SELECT count(*) FROM \"Schede\"")).toInt();
    for (int i = 0; i < cards; ++i) {
        const QString sql = QStringLiteral(
            "SELECT s.\"Descrizione\" FROM \"Schede\" s WHERE coalesce(s.\"Quantita\", 0) <> "
            "(SELECT coalesce(sum(g.\"Quantita\"), 0) FROM \"Giornale\" g "
            "WHERE coalesce(g.\"Codice\", '') = coalesce(s.\"Codice\", '') "
            "AND coalesce(g.\"Descrizione\", '') = coalesce(s.\"Descrizione\", '') "
            "AND coalesce(g.\"Anno\", '') = coalesce(s.\"Anno\", '')) ORDER BY s.\"ID\" LIMIT 1 OFFSET %1");
        const QVariant name = dir.scalar(sql.arg(i));
        if (!name.isValid())
            break;
        off << name.toString();
    }
    return off;
}
