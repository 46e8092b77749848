#pragma once
#include "report/Expression.h"

#include <QList>
#include <QString>

namespace report {

// A report text split into literal runs and bracketed expressions. A bracket
// that holds no valid expression stays in the text as written, so a token
// without a translation remains visible.
class TextTemplate {
public:
    static TextTemplate compile(const QString& text, CompileScope& scope);
    bool isConstant() const { return m_constant; }
    QString evaluate(EvalContext& context, const QString& format) const;

private:
    struct Segment {
        QString literal;
        Expression expression; // null for a literal run
    };
    QList<Segment> m_segments;
    bool m_constant = true;
};

// Index of the ']' that closes the '[' at open, or -1. Quotes inside the
// bracket hide brackets, unless they leave it unclosed.
int closingBracket(const QString& text, int open);

}
