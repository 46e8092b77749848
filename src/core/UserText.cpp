/*
 * Holds a text as a tree and turns it into a string only on demand. The factories fill the same
 * fields in different ways, and text() walks the tree depth first, handing one translate function
 * to every part, so a single call uses one language throughout. Arguments meet their pattern last,
 * in substituteArguments().
 */
#include "core/UserText.h"

#include <QStringList>

UserText::UserText(const char* token, const char* english, QList<UserText> arguments)
    : m_token(QString::fromUtf8(token)), m_english(QString::fromUtf8(english)), m_arguments(std::move(arguments))
{}

UserText UserText::caption(QString token, QString fallback)
{
    UserText t(std::move(fallback));
    t.m_token = std::move(token);
    return t;
}

UserText UserText::joined(const char* pattern, QList<UserText> arguments)
{
    UserText t{QString::fromUtf8(pattern)};
    t.m_arguments = std::move(arguments);
    return t;
}

UserText UserText::sentences(QList<UserText> parts)
{
    UserText t;
    t.m_arguments = std::move(parts);
    t.m_sentences = true;
    return t;
}

QString UserText::text(const Translate& translate) const
{
    if (m_sentences) {
        QStringList parts;
        for (const UserText& part : m_arguments) {
            QString sentence = part.text(translate).trimmed();
            if (sentence.isEmpty())
                continue;
            // A closing bracket or quote counts as unfinished too: "Disk full" becomes "Disk
            // full.", while "Retry?" stays as it is.
            if (sentence.back().isLetterOrNumber() || sentence.back() == u')' || sentence.back() == u'"')
                sentence += QLatin1Char('.');
            parts << sentence;
        }
        return parts.join(QLatin1Char(' '));
    }
    QString pattern = m_english;
    if (!m_token.isEmpty() && translate) {
        const QString value = translate(m_token);
        // The translation keeps an unknown token as written.
        if (!value.isEmpty() && value != m_token)
            pattern = value;
    }
    // Without arguments nothing is substituted, so a plain value that holds "%1" is shown
    // unchanged.
    if (m_arguments.isEmpty())
        return pattern;
    QStringList arguments;
    arguments.reserve(m_arguments.size());
    for (const UserText& a : m_arguments)
        arguments << a.text(translate);
    return substituteArguments(pattern, arguments);
}

QString substituteArguments(const QString& pattern, const QStringList& arguments)
{
    QString result;
    result.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size() && pattern.at(i + 1) >= u'1' && pattern.at(i + 1) <= u'9') {
            const int n = pattern.at(i + 1).unicode() - u'1';
            // "%1" gives index 0. With two arguments "%3" gives 2, which is out of range, so it
            // stays in the text; "%10" is read as "%1" followed by a 0.
            if (n < arguments.size()) {
                result += arguments.at(n);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
