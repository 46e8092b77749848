#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>

struct sqlite3;

namespace db {

class PgEngine;

// Rows copied, table by table.
using CopiedRows = QList<QPair<QString, qint64>>;

// Copies every row of the embedded cellar file `from` into the server's empty
// database, each with its ID, in one transaction: the server schema first,
// then the rows (COPY), the counters set past the largest ID, and the counts
// compared before it commits. Throws, leaving the server as it was, when
// anything fails or the database holds other tables. A database that holds
// the whole copy already (an earlier attempt committed it, then failed after)
// is taken as it is, so that the next attempt finishes the set-up.
CopiedRows copyToServer(const QString& from, PgEngine& server, const QByteArray& serverSchema);

// Writes the server's cellar into the new embedded file `to` (made with
// `embeddedSchema`), read in one snapshot so that other terminals may go on
// writing meanwhile.
// Stops with Abort, the file left half made, once `stop` is set.
CopiedRows copyFromServer(PgEngine& server, const QString& to, const QByteArray& embeddedSchema,
                          const std::atomic<bool>* stop = nullptr);

}
