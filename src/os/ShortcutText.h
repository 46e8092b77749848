#pragma once
#include <QKeySequence>
#include <QString>

// A control's hint with the keys that do the same, as the desktop writes
// them: "New card (Ctrl+N)". A hint that names the keys already, or keys that
// are none, leave it as it is.
QString hintWithShortcut(const QString& hint, const QKeySequence& keys);
