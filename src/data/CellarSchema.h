#pragma once
#include "db/Database.h"

#include <QList>

namespace data {

// The tables and columns the program reads and writes, as the shipped schema
// makes them: a file without them is not a cellar, however sound it is.
QList<db::RequiredTable> cellarTables();

}
