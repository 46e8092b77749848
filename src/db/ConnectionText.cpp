#include "db/ConnectionText.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>

namespace db {
namespace {

const QString kHidden = QStringLiteral("…");

// The names libpq knows (host, dbname, password…), which its messages quote
// and which hold nothing of the person's own.
const QStringList& libpqKeywords()
{
    static const QStringList keywords = [] {
        QStringList names;
        PQconninfoOption* defaults = PQconndefaults();
        for (PQconninfoOption* o = defaults; o && o->keyword; ++o)
            names << QString::fromUtf8(o->keyword);
        PQconninfoFree(defaults);
        return names;
    }();
    return keywords;
}

// The passwords as they stand in the text, found by their look: a text libpq
// cannot read has no parsed values, and a URI's may be percent-encoded.
QStringList writtenSecrets(const QString& text)
{
    QStringList found;
    static const QRegularExpression keyword(
        QStringLiteral(R"((?:^|\s)(?:ssl)?password\s*=\s*(?:'((?:[^'\\]|\\.)*)'?|(\S*)))"));
    for (auto m = keyword.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        found << (match.capturedLength(1) ? match.captured(1) : match.captured(2));
    }
    static const QRegularExpression userInfo(QStringLiteral(R"(^postgres(?:ql)?://[^/@]*?:([^/@]*)@)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto match = userInfo.match(text); match.hasMatch())
        found << match.captured(1);
    static const QRegularExpression query(QStringLiteral(R"([?&](?:ssl)?password=([^&]*))"));
    for (auto m = query.globalMatch(text); m.hasNext();)
        found << m.next().captured(1);
    for (qsizetype i = 0, n = found.size(); i < n; ++i)
        found << QUrl::fromPercentEncoding(found.at(i).toUtf8());
    return found;
}

QString serverNameOf(PQconninfoOption* options)
{
    QString host, port, user, database;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString value = QString::fromUtf8(o->val);
        if (!std::strcmp(o->keyword, "host") || (!std::strcmp(o->keyword, "hostaddr") && host.isEmpty()))
            host = value;
        else if (!std::strcmp(o->keyword, "port"))
            port = value;
        else if (!std::strcmp(o->keyword, "user"))
            user = value;
        else if (!std::strcmp(o->keyword, "dbname"))
            database = value;
    }
    if (host.isEmpty())
        host = QString::fromLocal8Bit(qgetenv("PGHOST"));
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    QString name = host;
    if (!port.isEmpty())
        name += QLatin1Char(':') + port;
    if (!database.isEmpty())
        name += QLatin1Char('/') + database;
    if (!user.isEmpty())
        name = user + QLatin1Char('@') + name;
    return name;
}

}

ConnectionText::ConnectionText(const QString& text) : m_bytes(text.trimmed().toUtf8())
{
    m_secrets = writtenSecrets(QString::fromUtf8(m_bytes));
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(m_bytes.constData(), &error);
    m_readable = options != nullptr;
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        if ((!std::strcmp(o->keyword, "password") || !std::strcmp(o->keyword, "sslpassword")) && o->val)
            m_secrets << QString::fromUtf8(o->val);
    const QString name = options ? serverNameOf(options) : QString();
    PQconninfoFree(options);
    // An empty password is none; the longest goes first, so that a shorter
    // one inside it leaves no piece of it behind.
    m_secrets.removeAll(QString());
    m_secrets.removeDuplicates();
    std::sort(m_secrets.begin(), m_secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A password put where the port goes is kept out of the name too.
    m_serverName = redacted(name);
    m_parseError = redacted(QString::fromUtf8(error ? error : ""));
    PQfreemem(error);
}

QString ConnectionText::redacted(const QString& libpqText) const
{
    QString text = libpqText.simplified();
    const QString whole = QString::fromUtf8(m_bytes);
    if (!whole.isEmpty())
        text.replace(whole, kHidden);
    for (const QString& secret : m_secrets)
        text.replace(secret, kHidden);
    if (m_readable)
        return text;
    // libpq quotes the piece of the text it stopped at, and the whole text
    // of a URI: a password written without its quotes may be any of them.
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('"'), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0) {
            out += text.mid(from);
            break;
        }
        const QString quoted = text.mid(open + 1, close - open - 1);
        const bool harmless = libpqKeywords().contains(quoted)
                              || (quoted.size() == 1 && !quoted.at(0).isLetterOrNumber()) || quoted == kHidden;
        out += text.mid(from, open + 1 - from) + (harmless ? quoted : kHidden) + QLatin1Char('"');
        from = close + 1;
    }
    return out;
}

}
