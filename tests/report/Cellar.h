#pragma once
// A believable cellar of a wine bar in memory: ~40 cards, a journal and the
// configuration row, as the datasets Schede, giornale and intestazione.
#include "report/MemoryDataSet.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

namespace cellar {

// The moment the fixture's Pronto values are computed for.
QDateTime now();

// sortKeys: Schede column names, as a card print run would sort the table.
std::unique_ptr<report::MemoryDataSet> schede(const QStringList& sortKeys = {QStringLiteral("Descrizione")});
std::unique_ptr<report::MemoryDataSet> giornale();
std::unique_ptr<report::MemoryDataSet> intestazione();

int wineCount();
QStringList schedeFields();

}
