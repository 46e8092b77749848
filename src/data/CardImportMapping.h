#pragma once
#include "core/UserText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace data {

// The value of a card's stock (quantity × purchase price): a column that
// gives it fills the purchase price of a file that has none.
inline constexpr const char* kStockValueTarget = "Valore";
// The group, filled on the cards an import adds and never on those it
// updates: what a country column is proposed for, so a group the user gave
// a card is not overwritten by a country.
inline constexpr const char* kNewCardGroupTarget = "GruppoNuove";

// What a column of a CSV file can fill: each stored column of a card but its
// row number, then the stock value and the group of new cards.
const QStringList& cardImportTargets();
// The caption token the card list shows for a target ("[QUANTITA]").
QString cardImportCaption(const QString& target);

// Extra header names per target, such as the captions of the shipped
// languages; names are compared as normalisedHeaderName gives them.
using HeaderNames = QHash<QString, QStringList>;
// The card captions as each of `languages` writes them.
HeaderNames captionHeaderNames(const QList<UserText::Translate>& languages);
// Lower case, accents and everything but letters and digits dropped:
// "Location/Bin" and "location bin" are both "locationbin".
QString normalisedHeaderName(const QString& name);

// Per column of the file, the target it fills, or "" for none: proposed from
// the header names (English and Italian, the captions given and the usual
// headers of cellar programs). Each target is proposed for one column at most.
QStringList guessCardMapping(const QStringList& header, const HeaderNames& extra = {});

}
