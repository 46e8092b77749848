/*
 * Copies one box's list into another, reading the shown text before clear() and setting it last,
 * even when no entry matches.
 */
#include "widgets/ListEntries.h"

#include <QComboBox>
#include <QStringList>

void copyListEntries(const QComboBox* from, QComboBox* to)
{
    const QString text = to->currentText();
    QStringList entries;
    if (from)
        for (int i = 0; i < from->count(); ++i)
            entries << from->itemText(i);
    to->clear();
    to->addItems(entries);
    to->setCurrentIndex(int(entries.indexOf(text)));
    to->setEditText(text);
}
