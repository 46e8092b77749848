#pragma once
#include <QString>

// Fills the card table of a cellar database with `count` believable cards,
// the same ones for the same seed.
void generateCards(const QString& databasePath, int count, unsigned seed);
