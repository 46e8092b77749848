#pragma once
#include <QString>

class QWidget;

// Whether the data directory holds a cellar: anything under the database's
// name counts, so that opening it, not this offer, judges a damaged file; so
// does a backup without its database.
bool cellarIn(const QString& dataDir);

// Started in a folder without a cellar: the cellar window offers to make an
// empty one there (as "enocell-setup DIR" does) or to connect the folder to a
// cellar server; Cancel ends the start with the silent abort. Shown in the
// folder's language, else in the one a new cellar is given.
void offerNewCellar(const QString& dataDir, QWidget* parent);
