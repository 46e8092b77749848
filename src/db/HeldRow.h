#pragma once
#include "db/RowValues.h"

#include <QByteArray>

namespace db {

// A row of a table as held in memory: its values (stored columns, then the
// calculated ones) and what is made from them and kept beside them.
struct HeldRow {
    RowValues values;
    quint64 calcPass = 0; // the pass the calculated values were filled in
    QByteArray text;      // the row text, once made
    bool hasText = false;
    quint32 slot = 0; // its place in the store, which the store's ranks follow
};

}
