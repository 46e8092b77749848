#pragma once

class QComboBox;

// Gives `to` the entries of `from` (none when it is null), keeping the text
// `to` shows: a window's narrowing box takes the card window's lookup list.
void copyListEntries(const QComboBox* from, QComboBox* to);
