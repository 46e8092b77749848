/*
 * Turns a ServerConnection into the text libpq connects with, and keeps its password in libpq's
 * password file. The text leaves the password out, and withPassword appends it for a connection
 * made at once. storePassword reads the whole password file, drops the line with the same key and
 * writes everything back with the new line last. Host, database and user are trimmed both in the
 * text and in the key, so that the stored line matches what libpq looks up.
 */
#include "data/ServerConnection.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// A libpq keyword value: quoted when empty or holding blanks, quotes or
// backslashes, which are escaped.
QString keywordValue(const QString& value)
{
    // For example, cellar stays as it is, while my cellar becomes 'my cellar' and an empty value
    // becomes '', which keeps the next keyword from being read as the value.
    if (!value.isEmpty() && !value.contains(QRegularExpression(QStringLiteral("[\\s'\\\\]"))))
        return value;
    QString escaped = value;
    // Backslashes first: done second, this would double the ones put before the quotes.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// A field of the password file, ':' and '\' escaped.
QString passwordField(const QString& value)
{
    // The backslash goes first here too, or those added before colons would be doubled.
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return escaped;
}

// The first four fields of a line of the password file, escapes kept.
QString passwordKey(const QString& line)
{
    // A backslash skips the character after it, so "db\:1:5432:cellar:anna:pw" gives
    // "db\:1:5432:cellar:anna". A line with fewer than four bare colons gives an empty key, which
    // equals no real one, so storePassword keeps it.
    int fields = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\'))
            ++i;
        else if (line.at(i) == QLatin1Char(':') && ++fields == 4)
            return line.left(i);
    }
    return {};
}

}

QString ServerConnection::text() const
{
    QStringList parts{QStringLiteral("host=") + keywordValue(host.trimmed()),
                      QStringLiteral("port=") + QString::number(port),
                      QStringLiteral("dbname=") + keywordValue(database.trimmed()),
                      QStringLiteral("user=") + keywordValue(user.trimmed())};
    if (tls == Tls::VerifyFull)
        parts << QStringLiteral("sslmode=verify-full")
              << QStringLiteral("sslrootcert=") + keywordValue(QDir::cleanPath(rootCertificate.trimmed()));
    else
        parts << QStringLiteral("sslmode=prefer");
    return parts.join(QLatin1Char(' '));
}

QString ServerConnection::withPassword(const QString& password) const
{
    // The password is not trimmed: blanks at its ends belong to it.
    return text() + QStringLiteral(" password=") + keywordValue(password);
}

QString passwordFile()
{
    const QString set = qEnvironmentVariable("PGPASSFILE");
    return set.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : set;
}

void storePassword(const ServerConnection& connection, const QString& password)
{
    // A socket folder is "localhost" to libpq's password lookup.
    const QString host = connection.host.trimmed().startsWith(QLatin1Char('/')) ? QStringLiteral("localhost")
                                                                                : connection.host.trimmed();
    const QString key = QStringList{passwordField(host), QString::number(connection.port),
                                    passwordField(connection.database.trimmed()),
                                    passwordField(connection.user.trimmed())}
                            .join(QLatin1Char(':'));
    const QString path = passwordFile();
    QStringList lines;
    QFile old(path);
    if (old.exists()) {
        // A file that is there but cannot be read stops the work here, since writing on would lose
        // its other lines.
        if (!old.open(QIODevice::ReadOnly))
            throw cannotOpenFile(path);
        for (const QString& line : QString::fromUtf8(old.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty() && passwordKey(line) != key)
                lines << line;
    }
    lines << key + QLatin1Char(':') + passwordField(password);
    SafeWrite out(path, SafeWrite::Mode::ReplaceLinkTarget);
    out.setPermissions(0600); // whatever an older file allowed
    QFileDevice* file = out.open();
    // Private before a byte is written.
    if (!file || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file->write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !out.commit())
        throw cannotCreateFile(path);
}
