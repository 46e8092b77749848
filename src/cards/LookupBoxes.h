#pragma once
#include <QStringList>

class QComboBox;

// Changing a lookup box's items leaves the text the box shows alone: that is
// the card's value, not a choice the user made.
void replaceLookupItems(QComboBox& box, const QStringList& items);
// Adds a value the box does not offer yet, where the list's order puts it.
void addLookupValue(QComboBox& box, const QString& value);
QStringList itemsOf(const QComboBox& box);
