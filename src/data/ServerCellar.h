#pragma once
#include "db/CellarCopy.h"

#include <QString>
#include <atomic>

struct ServerConnection;
namespace db {
class PgEngine;
}

// A cellar held on a database server: made in an empty database, moved over
// from an embedded file, and backed up at the start into an embedded file.
// The data directory keeps the language files, templates, manuals and
// "archivi", and names the server in its connection file.
class ServerCellar {
public:
    explicit ServerCellar(QString shareDir);

    // Makes the schema and the catalogue (and the demo cellar) in the empty
    // database `connection` names, then the data directory `dir` with its
    // connection file. Refuses a connection that holds a password, a
    // database with tables, and a data directory that has a cellar.
    db::CopiedRows make(const QString& connection, const QString& dir, bool withDemoCellar) const;
    // Copies the embedded cellar of the data directory `fromDir` into the
    // empty database `connection` names, and makes `dir` from `fromDir`'s
    // other files with the connection file; `fromDir` stays as it was.
    db::CopiedRows moveOver(const QString& connection, const QString& fromDir, const QString& dir) const;
    // Replaces `backupPath` by an embedded copy of the server's whole cellar,
    // taken in one snapshot; on a failure the last backup stays as it was.
    void backUp(const QString& serverFile, const QString& backupPath) const;
    // The same when it is due, on a connection of its own (for a thread of its
    // own): at most once a day for the whole cellar, the time kept on the
    // server, by one terminal at a time. A set `stop` ends it with Abort, the
    // last backup kept.
    enum class Backup { Taken, NotDue, ByAnother };
    Backup backUpWhenDue(const QString& serverFile, const QString& backupPath,
                         const std::atomic<bool>* stop = nullptr) const;
    // Lets the server's existing role `role` do what a till does on the
    // cellar that the data directory `dir` names, and nothing more: read and
    // write the rows of its tables and draw their counters. Tables stay the
    // set-up role's, so a till cannot drop, alter or empty them, or turn off
    // their triggers. Run as the role that set the cellar up.
    void grantTerminal(const QString& role, const QString& dir) const;
    // Throws, as a person reads it, unless the server `connection` names
    // lets this user in with `password` and holds a cellar.
    static void checkConnection(const ServerConnection& connection, const QString& password);
    // Makes the folder `dir`, which has no cellar, a terminal of the cellar
    // on that server: the password into the user's password file, the
    // shipped files, and the connection file without the password.
    void connect(const ServerConnection& connection, const QString& password, const QString& dir) const;

private:
    void copyInto(db::PgEngine& server, const QString& serverFile, const QString& backupPath,
                  const std::atomic<bool>* stop) const;
    void requireNewDataDirectory(const QString& dir) const;
    void writeServerFile(const QString& connection, const QString& dir) const;

    QString m_share;
};
