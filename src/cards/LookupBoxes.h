#pragma once
#include <QSet>
#include <QStringList>

class QComboBox;

// Changing a lookup box's items leaves the text the box shows alone: that is
// the card's value, not a choice the user made.
void replaceLookupItems(QComboBox& box, const QStringList& items);
// Adds a value the box does not offer yet, where the list's order puts it.
void addLookupValue(QComboBox& box, const QString& value);
QStringList itemsOf(const QComboBox& box);

// The values a lookup box offers, folded as the box compares them, so that
// a value it offers already is known without walking its items: every
// movement stores its card, and walking seven boxes of a large cellar's
// values each time cost most of the movement. Read again from the box
// whenever its number of items changed behind it.
class OfferedValues {
public:
    bool offers(const QComboBox& box, const QString& value);
    // After the value was added to the box (or found there).
    void taken(const QComboBox& box, const QString& value);

private:
    QSet<QString> m_folded;
    int m_count = -1;
};
