#pragma once
#include <QString>

// A cellar server as the connection window asks for it, and the password
// kept where libpq reads it: the user's password file (PGPASSFILE, else
// ~/.pgpass), never a file of the data directory.
struct ServerConnection {
    enum class Tls {
        None,       // encrypted when the server offers it, its certificate unchecked
        VerifyFull, // its certificate signed by the root certificate and naming the host
    };
    QString host;
    int port = 5432;
    QString database;
    QString user;
    Tls tls = Tls::None;
    QString rootCertificate; // a file, for VerifyFull

    // In libpq's keywords, each value quoted as it needs; without the
    // password, which `withPassword` adds for a connection made at once.
    QString text() const;
    QString withPassword(const QString& password) const;
};

// The file libpq reads passwords from.
QString passwordFile();
// Puts the password of `connection` into the password file, made with mode
// 0600 (libpq ignores one that others may read), in place of an older line
// for the same server, database and user; the other lines are kept.
void storePassword(const ServerConnection& connection, const QString& password);
