#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace db {

// A connection to a database server as it was written (libpq's keywords or a
// postgresql:// URI), and what of it may be shown. Messages, logs and the
// command line name the server as user@host:port/db only: never the text
// itself, which may hold a password, and never a part of it that libpq quotes
// in its own messages.
class ConnectionText {
public:
    explicit ConnectionText(const QString& text);

    // The text for libpq, without the blanks around it.
    const QByteArray& bytes() const { return m_bytes; }
    // Whether libpq can read it; when not, why, in libpq's words redacted.
    bool readable() const { return m_readable; }
    const QString& parseError() const { return m_parseError; }
    // user@host:port/db, each part only where the text names it (the host
    // defaulting as libpq's does).
    const QString& serverName() const { return m_serverName; }
    // Whether it carries a password (or the password of an SSL key), read by
    // libpq or, for a text libpq cannot read, as it looks.
    bool holdsPassword() const { return !m_secrets.isEmpty(); }
    // One of libpq's own texts (a parse failure, a refused login, a lost
    // connection) on one line, with every secret and the connection text
    // taken out; for a text libpq cannot read, every quoted part that is not
    // one of its keywords too, since it may be a piece of a password.
    QString redacted(const QString& libpqText) const;

private:
    QByteArray m_bytes;
    bool m_readable = false;
    QString m_parseError;
    QString m_serverName;
    QStringList m_secrets;
};

}
