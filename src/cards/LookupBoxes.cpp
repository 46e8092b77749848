/*
 * Changes the item lists of lookup boxes while the text each box shows stays put, and keeps a
 * case-folded set of a box's items so that a test for a value need not walk them. offers() rereads
 * the box when its count differs from the remembered one, so taken() follows an insertion to bring
 * set and count into step.
 */
#include "cards/LookupBoxes.h"

#include "data/LookupList.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

template <class Change>
void changeItemsKeepingText(QComboBox& box, Change change)
{
    const QString text = box.currentText();
    const QSignalBlocker quiet(box);
    change();
    // findText gives -1 for a text not in the list, which leaves no item current; an editable box
    // then gets its text back below.
    box.setCurrentIndex(box.findText(text));
    if (box.isEditable())
        box.setEditText(text);
}

}

QStringList itemsOf(const QComboBox& box)
{
    QStringList items;
    items.reserve(box.count());
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

void replaceLookupItems(QComboBox& box, const QStringList& items)
{
    changeItemsKeepingText(box, [&] {
        box.clear();
        box.addItems(items);
    });
}

void addLookupValue(QComboBox& box, const QString& value)
{
    const int at = data::lookupInsertPosition(itemsOf(box), value);
    if (at >= 0)
        changeItemsKeepingText(box, [&] { box.insertItem(at, value); });
}

bool OfferedValues::offers(const QComboBox& box, const QString& value)
{
    // m_count starts at -1, which no box's count equals, so the first call reads the items.
    if (box.count() != m_count) {
        m_folded.clear();
        for (int i = 0; i < box.count(); ++i)
            m_folded.insert(box.itemText(i).toCaseFolded());
        m_count = box.count();
    }
    return m_folded.contains(value.toCaseFolded());
}

void OfferedValues::taken(const QComboBox& box, const QString& value)
{
    m_folded.insert(value.toCaseFolded());
    m_count = box.count();
}
