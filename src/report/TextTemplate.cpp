/*
 * Compiles text with bracketed expressions into a list of literal and expression segments, which
 * evaluate() later joins into one string. Brackets that don't hold an expression stay in the text
 * as written.
 */
#include "report/TextTemplate.h"

#include "report/DisplayFormat.h"

namespace report {

namespace {
// Returns the index of the bracket matching the one at open, or -1. Nested pairs are counted: in
// "[a[1]]" the match for index 0 is 5.
int scan(const QString& text, int open, bool honourQuotes)
{
    int depth = 0;
    QChar quote;
    for (int i = open; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (honourQuotes && (c == QLatin1Char('\'') || c == QLatin1Char('"'))) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']')) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}
}

// The second pass ignores quotes, for text such as "[it's]", where the apostrophe would hide the
// closing bracket.
int closingBracket(const QString& text, int open)
{
    int close = scan(text, open, true);
    return close >= 0 ? close : scan(text, open, false);
}

TextTemplate TextTemplate::compile(const QString& text, CompileScope& scope)
{
    TextTemplate result;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        int open = int(text.indexOf(QLatin1Char('['), i));
        int close = open < 0 ? -1 : closingBracket(text, open);
        // With no match, everything left is literal, including later brackets.
        if (close < 0) {
            literal += text.mid(i);
            break;
        }
        literal += text.mid(i, open - i);
        try {
            Expression expression = compileExpression(text.mid(open + 1, close - open - 1), scope);
            // Flushed only once compilation has succeeded; after a throw the literal keeps
            // growing, so "a [?] b" can end up as one segment.
            if (!literal.isEmpty())
                result.m_segments.append({literal, {}});
            literal.clear();
            result.m_segments.append({QString(), expression});
            result.m_constant = false;
        } catch (const NotAnExpression&) {
            literal += text.mid(open, close - open + 1);
        }
        i = close + 1;
    }
    if (!literal.isEmpty())
        result.m_segments.append({literal, {}});
    return result;
}

QString TextTemplate::evaluate(EvalContext& context, const QString& format) const
{
    // The format applies to expression values only, so a lone literal is returned unchanged.
    if (m_segments.size() == 1 && m_segments.first().expression.isNull())
        return m_segments.first().literal;
    QString out;
    for (const Segment& segment : m_segments)
        out += segment.expression.isNull() ? segment.literal
                                           : formatValue(segment.expression.evaluate(context), format);
    return out;
}

}
