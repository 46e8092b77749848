#pragma once
#include "Scenarios.h"

#include "PgCluster.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace bench {

// The generated cellars on a private PostgreSQL server of the benchmark's own
// (a Unix socket, every commit on the disk as on a real server): each cellar
// loaded once through the program's own move to a server (COPY), then copied
// by the server for each data directory, so that a scenario starting again
// from the generated rows takes a file copy, not a new load.
class ServerCellars {
public:
    explicit ServerCellars(Results& results);

    // A data directory made from the shipped one whose connection file names
    // a fresh copy of the cellar on the server; one of that name is replaced.
    QString freshDataDir(const Cellar& cellar, const QString& workDir, const QString& name);
    // Drops the copies made for data directories (the loaded cellars stay).
    void dropCopies();
    QString serverVersion() const { return m_version; }

private:
    QString loaded(const Cellar& cellar, const QString& workDir);

    Results& m_results;
    PgCluster m_cluster{PgCluster::Writes::Durable};
    QHash<QString, QString> m_loaded; // database file -> database holding its rows
    QSet<QString> m_copies;
    QString m_version;
};

// The program's own operations on the cellar on the server, each beside the
// same operation on the embedded file, the two sides taken in turn: the
// start-up, the cards and journal opened, the search and re-sort of the card
// window, one movement, and the journal purge.
void benchOnServer(const Cellar& cellar, const QString& workDir, ServerCellars& server, int rounds, Results& results);

}
