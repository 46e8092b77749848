#pragma once
#include <QList>
#include <QString>
#include <functional>

// A text for the user, put into the language in use only where it is shown:
// a token of the language files with its arguments, or a plain value shown as
// it stands (a name the user typed, a file name, a number). An argument may be
// a text of its own, such as a field's caption or the reason of a failure.
//
// The English wording beside each token is what shows when the language in
// use has no value for it (a language file of an older version), and what
// logs and the command line print.
class UserText {
public:
    using Translate = std::function<QString(const QString&)>;

    UserText() = default;
    // A value, never translated.
    UserText(QString value) : m_english(std::move(value)) {} // NOLINT: implicit on purpose
    // "%1" … "%9" in the wording take the arguments in order.
    UserText(const char* token, const char* english, QList<UserText> arguments = {});
    // A caption token whose fallback is not English but a name of the program's
    // own, such as a column's name.
    static UserText caption(QString token, QString fallback);
    // Texts and values put together by a pattern without words of its own
    // ("%1, \"%2\"").
    static UserText joined(const char* pattern, QList<UserText> arguments);
    // Texts that each end a sentence, one after the other: a part that does
    // not end with a stop, in the language shown, gets a full stop.
    static UserText sentences(QList<UserText> parts);

    bool isEmpty() const { return m_token.isEmpty() && m_english.isEmpty(); }
    const QString& token() const { return m_token; }
    const QList<UserText>& arguments() const { return m_arguments; }

    // In the language that `translate` gives (a token without a value there,
    // or no translation at all, reads in English).
    QString text(const Translate& translate) const;
    QString english() const { return text(nullptr); }

private:
    QString m_token;
    QString m_english;
    QList<UserText> m_arguments;
    bool m_sentences = false;
};

// Replaces "%1" … "%9" in one pass, so that an argument that itself holds "%2"
// (a value the user typed) is never substituted again.
QString substituteArguments(const QString& pattern, const QStringList& arguments);
