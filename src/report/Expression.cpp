/*
 * Compiles the text of a bracket into a tree of nodes and evaluates that tree on demand. tokenize
 * cuts the text into tokens, and Parser descends through them by precedence, asking the
 * CompileScope to resolve names and to give aggregates a slot. For fields and aggregates the tree
 * keeps what the scope answered, so the EvalContext passed to evaluate must use the same dataset
 * numbers, field spellings and slots. Text that does not parse raises NotAnExpression; a failure
 * to compute raises AppError. isTrue, toNumber and compareValues hold the conversion rules that
 * the nodes share.
 */
#include "report/Expression.h"

#include "core/Errors.h"
#include "report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace report {

UserText noDataSet(const QString& name)
{
    return UserText("[REP_ERR_DATI_ASSENTI]", "there is no table \"%1\"", {name});
}

namespace detail {
struct Node {
    virtual ~Node() = default;
    virtual QVariant eval(EvalContext& context) const = 0;
};
}

using detail::Node;
using NodePtr = std::shared_ptr<const Node>;

namespace {

// This also bounds the recursion of eval: 1+1+1 is parsed by a loop, which does not add to the
// parser's depth, but its tree goes one level deeper with each operator.
constexpr int maxSourceChars = 4096;
// Counted by expression(), unary() and NOT. A pair of parentheses costs two levels, one in
// expression() and one in unary(), so 31 nested pairs pass and 32 do not.
constexpr int maxDepth = 64;
const QDate dateEpoch(1899, 12, 30);

// Bool is in the list, so TRUE counts as 1 in sums and comparisons. toNumber refuses a non-null
// value whose type is neither here, a date nor a string.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

bool isDate(const QVariant& v) { return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime; }

QDateTime asDateTime(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

// Whole days since dateEpoch plus the time as a fraction of a day: 18:00 on 1 January 1900 is
// 2.75.
double days(const QVariant& v)
{
    QDateTime dt = asDateTime(v);
    return dateEpoch.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// The C notation is tried before the locale's, so '1.234' is 1.234 even where the point groups
// thousands, while '1,5' is left to the locale.
bool parsesAsNumber(const QString& text, double* out)
{
    bool ok = false;
    QString t = text.trimmed();
    double d = t.toDouble(&ok);
    if (!ok)
        d = QLocale().toDouble(t, &ok);
    if (ok && out)
        *out = d;
    return ok;
}

[[noreturn]] void evalError(const UserText& message) { throw AppError(message); }

struct Literal : Node {
    QVariant value;
    explicit Literal(QVariant v) : value(std::move(v)) {}
    QVariant eval(EvalContext&) const override { return value; }
};

struct FieldRef : Node {
    int dataSet;
    QString field;
    FieldRef(int d, QString f) : dataSet(d), field(std::move(f)) {}
    QVariant eval(EvalContext& c) const override { return c.field(dataSet, field); }
};

struct VariableRef : Node {
    Variable variable;
    explicit VariableRef(Variable v) : variable(v) {}
    QVariant eval(EvalContext& c) const override { return c.variable(variable); }
};

// The argument is not evaluated here: it went to the scope at compile time, and the context
// answers for the slot.
struct AggregateRef : Node {
    int slot;
    explicit AggregateRef(int s) : slot(s) {}
    QVariant eval(EvalContext& c) const override { return c.aggregate(slot); }
};

enum class Op { Add, Sub, Mul, Div, Mod, Eq, Ne, Lt, Gt, Le, Ge, And, Or };

struct Binary : Node {
    Op op;
    NodePtr left, right;
    Binary(Op o, NodePtr l, NodePtr r) : op(o), left(std::move(l)), right(std::move(r)) {}

    QVariant eval(EvalContext& c) const override
    {
        // The right side is skipped once the left decides, so x <> 0 AND 10 / x > 2 raises no
        // division error when x is 0.
        if (op == Op::And)
            return isTrue(left->eval(c)) && isTrue(right->eval(c));
        if (op == Op::Or)
            return isTrue(left->eval(c)) || isTrue(right->eval(c));
        QVariant a = left->eval(c), b = right->eval(c);
        switch (op) {
        case Op::Eq: return compareValues(a, b) == 0;
        case Op::Ne: return compareValues(a, b) != 0;
        case Op::Lt: return compareValues(a, b) < 0;
        case Op::Gt: return compareValues(a, b) > 0;
        case Op::Le: return compareValues(a, b) <= 0;
        case Op::Ge: return compareValues(a, b) >= 0;
        default: break;
        }
        // One text operand is enough to join, and this is tested before dates and numbers: '1' + 2
        // gives the text 12, and 'Due ' + DATE appends the date in its default form.
        if (op == Op::Add && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
            return formatValue(a) + formatValue(b);
        // The number counts days and the result keeps the type of the left side: a plain date plus
        // 1.5 moves 36 hours and drops the time, giving the next day.
        if ((op == Op::Add || op == Op::Sub) && isDate(a) && !isDate(b)) {
            double n = toNumber(b);
            QDateTime dt = asDateTime(a).addMSecs(qint64(std::llround((op == Op::Add ? n : -n) * 86400000.0)));
            return a.typeId() == QMetaType::QDate ? QVariant(dt.date()) : QVariant(dt);
        }
        if (op == Op::Sub && isDate(a) && isDate(b))
            return days(a) - days(b);
        double x = toNumber(a), y = toNumber(b);
        switch (op) {
        case Op::Add: return x + y;
        case Op::Sub: return x - y;
        case Op::Mul: return x * y;
        case Op::Div:
            if (y == 0)
                evalError(UserText("[REP_ERR_DIVISIONE_ZERO]", "division by zero"));
            return x / y;
        case Op::Mod:
            if (y == 0)
                evalError(UserText("[REP_ERR_DIVISIONE_ZERO]", "division by zero"));
            // The result takes the sign of x and keeps fractions: -7 MOD 3 is -1, 7.5 MOD 2 is
            // 1.5.
            return std::fmod(x, y);
        default: return {};
        }
    }
};

struct Negate : Node {
    NodePtr operand;
    explicit Negate(NodePtr o) : operand(std::move(o)) {}
    QVariant eval(EvalContext& c) const override { return -toNumber(operand->eval(c)); }
};

struct Not : Node {
    NodePtr operand;
    explicit Not(NodePtr o) : operand(std::move(o)) {}
    QVariant eval(EvalContext& c) const override { return !isTrue(operand->eval(c)); }
};

// The branch not taken is not evaluated, so IF(x = 0, 0, 1 / x) raises no error at zero.
// Aggregates in both branches still get a slot, since that happens during parsing.
struct If : Node {
    NodePtr condition, yes, no;
    If(NodePtr c, NodePtr y, NodePtr n) : condition(std::move(c)), yes(std::move(y)), no(std::move(n)) {}
    QVariant eval(EvalContext& c) const override { return isTrue(condition->eval(c)) ? yes->eval(c) : no->eval(c); }
};

enum class Fn { Format, Round, Abs, Upper, Lower, Trim };

// Argument counts are settled by Parser::call, which is why args.at(0), and args.at(1) for Format,
// are read without a check.
struct Call : Node {
    Fn fn;
    QList<NodePtr> args;
    Call(Fn f, QList<NodePtr> a) : fn(f), args(std::move(a)) {}
    QVariant eval(EvalContext& c) const override
    {
        QVariant first = args.at(0)->eval(c);
        switch (fn) {
        case Fn::Format: return formatValue(first, formatValue(args.at(1)->eval(c)));
        case Fn::Round: {
            // Bounded while still a double: a number of decimals beyond int's
            // range (or not a number) has no int to convert to.
            const double wanted = args.size() > 1 ? toNumber(args.at(1)->eval(c)) : 0;
            // The clamp limits the range and the conversion cuts the fraction: -1 means 0
            // decimals, 50 means 10 and 2.7 means 2.
            const int decimals = std::isnan(wanted) ? 0 : int(std::clamp(wanted, 0.0, 10.0));
            const double scale = std::pow(10.0, decimals);
            return std::round(toNumber(first) * scale) / scale;
        }
        case Fn::Abs: return std::fabs(toNumber(first));
        case Fn::Upper: return formatValue(first).toUpper();
        case Fn::Lower: return formatValue(first).toLower();
        case Fn::Trim: return formatValue(first).trimmed();
        }
        return {};
    }
};

// Keywords, variables and functions arrive as Name. QuotedName is a double-quoted name and matches
// none of them, so "DATE" in double quotes can reach a field called Date.
enum class Tok { Number, String, Name, QuotedName, Symbol, End };

struct Token {
    Tok type = Tok::End;
    QString text;
    double number = 0;
};

QList<Token> tokenize(const QString& s)
{
    QList<Token> tokens;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            int start = i;
            while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
                ++i;
            Token t{Tok::Number, s.mid(start, i - start)};
            bool ok = false;
            t.number = t.text.toDouble(&ok);
            if (!ok)
                throw NotAnExpression();
            tokens << t;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QChar quote = c;
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    throw NotAnExpression();
                if (s.at(i) == quote) {
                    // A doubled quote stands for one and does not close the text: 'it''s' yields
                    // it's. The same holds for names in double quotes.
                    if (i + 1 < n && s.at(i + 1) == quote) {
                        text += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s.at(i++);
            }
            tokens << Token{quote == QLatin1Char('\'') ? Tok::String : Tok::QuotedName, text};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int start = i;
            // '#' may follow the first character so that PAGE# and LINE# are single tokens.
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_') || s.at(i) == QLatin1Char('#')))
                ++i;
            tokens << Token{Tok::Name, s.mid(start, i - start)};
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            QString two = s.mid(i, 2);
            if (twoChar.contains(two)) {
                tokens << Token{Tok::Symbol, two};
                i += 2;
            } else if (QStringLiteral("+-*/=<>(),.").contains(c)) {
                tokens << Token{Tok::Symbol, QString(c)};
                ++i;
            } else {
                throw NotAnExpression();
            }
        }
    }
    tokens << Token{Tok::End, QString()};
    return tokens;
}

bool nameIs(const Token& t, const char* word)
{
    return t.type == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

}

// Recursive descent without backtracking, for a single parse. From loosest to tightest the levels
// are OR, AND, NOT, comparison, sum, product, sign and operand. The scope is told of fields,
// variables and aggregates as they are met, so it may have heard of some before a later token
// makes the parse fail.
class Parser {
public:
    Parser(const QString& source, CompileScope& scope) : m_tokens(tokenize(source)), m_scope(scope) {}

    Expression parse(const QString& source)
    {
        // A lone upper-case name is a translation token of the language file
        // ([CODICE]), even when a field has that name in another case: one left
        // without a translation must stay visible as written.
        if (m_tokens.size() == 2 && m_tokens.at(0).type == Tok::Name && isTokenName(m_tokens.at(0).text)
            && !isVariable(m_tokens.at(0)))
            throw NotAnExpression();
        Expression e;
        e.m_root = expression();
        // Leftover tokens mean that just the start looked like an expression: 12 kg stops after 12
        // and is refused whole.
        if (peek().type != Tok::End)
            throw NotAnExpression();
        e.m_source = source;
        return e;
    }

private:
    // m_pos cannot pass the End token that closes the list: symbol() and keyword() do not match
    // it, and the callers of take() throw when they get it.
    const Token& peek() const { return m_tokens.at(m_pos); }
    Token take() { return m_tokens.at(m_pos++); }
    bool symbol(const char* s)
    {
        if (peek().type == Tok::Symbol && peek().text == QLatin1String(s)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expect(const char* s)
    {
        if (!symbol(s))
            throw NotAnExpression();
    }
    bool keyword(const char* word)
    {
        if (nameIs(peek(), word)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    struct Depth {
        explicit Depth(int& d) : depth(d)
        {
            if (++depth > maxDepth)
                throw NotAnExpression();
        }
        ~Depth() { --depth; }
        int& depth;
    };

    NodePtr expression()
    {
        Depth guard(m_depth);
        NodePtr left = conjunction();
        while (keyword("OR"))
            left = std::make_shared<Binary>(Op::Or, left, conjunction());
        return left;
    }

    NodePtr conjunction()
    {
        NodePtr left = negation();
        while (keyword("AND"))
            left = std::make_shared<Binary>(Op::And, left, negation());
        return left;
    }

    // NOT binds looser than a comparison, so NOT a = b means NOT (a = b). A chain of NOTs recurses
    // here without passing through expression(), hence its own guard.
    NodePtr negation()
    {
        if (keyword("NOT")) {
            Depth guard(m_depth);
            return std::make_shared<Not>(negation());
        }
        return comparison();
    }

    // One comparison per level: in 1 < 2 < 3 the second < is left unread and the text is refused.
    // Parentheses allow (1 < 2) = TRUE.
    NodePtr comparison()
    {
        NodePtr left = sum();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<=", Op::Le},
                                                         {">=", Op::Ge}, {"<", Op::Lt},  {">", Op::Gt}};
        for (auto [text, op] : ops)
            if (symbol(text))
                return std::make_shared<Binary>(op, left, sum());
        return left;
    }

    // The loop groups from the left: 10 - 4 - 3 is (10 - 4) - 3, that is 3. Recursing on the right
    // would give 9.
    NodePtr sum()
    {
        NodePtr left = product();
        for (;;) {
            if (symbol("+"))
                left = std::make_shared<Binary>(Op::Add, left, product());
            else if (symbol("-"))
                left = std::make_shared<Binary>(Op::Sub, left, product());
            else
                return left;
        }
    }

    // MOD ranks with * and /, from left to right: 10 MOD 4 * 3 is 2 * 3 = 6.
    NodePtr product()
    {
        NodePtr left = unary();
        for (;;) {
            if (symbol("*"))
                left = std::make_shared<Binary>(Op::Mul, left, unary());
            else if (symbol("/"))
                left = std::make_shared<Binary>(Op::Div, left, unary());
            else if (keyword("MOD"))
                left = std::make_shared<Binary>(Op::Mod, left, unary());
            else
                return left;
        }
    }

    // A minus makes its operand a number; a plus adds no node, so +'a' stays text.
    NodePtr unary()
    {
        Depth guard(m_depth);
        if (symbol("-"))
            return std::make_shared<Negate>(unary());
        if (symbol("+"))
            return unary();
        return primary();
    }

    NodePtr primary()
    {
        const Token t = take();
        switch (t.type) {
        case Tok::Number: return std::make_shared<Literal>(t.number);
        case Tok::String: return std::make_shared<Literal>(t.text);
        case Tok::Symbol:
            if (t.text == QLatin1String("(")) {
                NodePtr inner = expression();
                expect(")");
                return inner;
            }
            throw NotAnExpression();
        case Tok::Name:
            if (peek().type == Tok::Symbol && peek().text == QLatin1String("("))
                return call(t.text.toUpper());
            if (nameIs(t, "TRUE"))
                return std::make_shared<Literal>(true);
            if (nameIs(t, "FALSE"))
                return std::make_shared<Literal>(false);
            return name(t);
        case Tok::QuotedName: return name(t);
        case Tok::End: break;
        }
        throw NotAnExpression();
    }

    static bool isTokenName(const QString& name)
    {
        bool letter = false;
        for (QChar c : name) {
            if (c.isLower())
                return false;
            letter = letter || c.isLetter();
        }
        return letter;
    }

    // Keep these words in step with the table in name(): an upper-case variable missing here would
    // be taken for a translation token when alone in its brackets.
    static bool isVariable(const Token& t)
    {
        for (const char* word : {"DATE", "TIME", "PAGE#", "TOTALPAGES", "LINE#", "SELECTION"})
            if (nameIs(t, word))
                return true;
        return false;
    }

    NodePtr name(const Token& firstPart)
    {
        QStringList parts{firstPart.text};
        while (symbol(".")) {
            Token t = take();
            if (t.type != Tok::Name && t.type != Tok::QuotedName)
                throw NotAnExpression();
            parts << t.text;
        }
        if (parts.size() == 1) {
            static const std::pair<const char*, Variable> variables[] = {
                {"DATE", Variable::Date},  {"TIME", Variable::Time},
                {"PAGE#", Variable::Page}, {"TOTALPAGES", Variable::TotalPages},
                {"LINE#", Variable::Line}, {"SELECTION", Variable::Selection}};
            if (firstPart.type == Tok::Name)
                for (auto [word, variable] : variables)
                    if (nameIs(firstPart, word)) {
                        m_scope.variableUsed(variable);
                        return std::make_shared<VariableRef>(variable);
                    }
            int dataSet = -1;
            QString field;
            if (!m_scope.findBareField(parts.at(0), &dataSet, &field))
                throw NotAnExpression();
            m_scope.fieldUsed(dataSet, field);
            return std::make_shared<FieldRef>(dataSet, field);
        }
        bool viaForm = parts.size() == 3;
        if (parts.size() > 3 || (viaForm && parts.at(0).compare(QLatin1String("MainForm"), Qt::CaseInsensitive) != 0))
            throw NotAnExpression();
        const QString& dataSetName = parts.at(parts.size() - 2);
        const QString& fieldName = parts.last();
        int dataSet = m_scope.findDataSet(dataSetName);
        // With two parts an unknown dataset may still be plain text; the MainForm prefix leaves no
        // doubt, so there it is reported. Once the dataset is known, a missing field is reported
        // in either form.
        if (dataSet < 0) {
            if (!viaForm)
                throw NotAnExpression();
            throw AppError(noDataSet(dataSetName));
        }
        QString field = m_scope.findField(dataSet, fieldName);
        if (field.isEmpty())
            throw AppError(
                UserText("[REP_ERR_CAMPO_ASSENTE]", "the table \"%1\" has no field \"%2\"", {dataSetName, fieldName}));
        m_scope.fieldUsed(dataSet, field);
        return std::make_shared<FieldRef>(dataSet, field);
    }

    // The name arrives in upper case from primary(), so a plain comparison is enough. Aggregates
    // branch off before the arguments are read, because a band name among them is not an
    // expression.
    NodePtr call(const QString& function)
    {
        expect("(");
        static const std::pair<const char*, AggregateKind> aggregates[] = {{"SUM", AggregateKind::Sum},
                                                                           {"COUNT", AggregateKind::Count},
                                                                           {"AVG", AggregateKind::Avg},
                                                                           {"MIN", AggregateKind::Min},
                                                                           {"MAX", AggregateKind::Max}};
        for (auto [word, kind] : aggregates)
            if (function == QLatin1String(word))
                return aggregate(kind);

        QList<NodePtr> args;
        if (!symbol(")")) {
            do
                args << expression();
            while (symbol(","));
            expect(")");
        }
        auto count = [&](int min, int max) {
            if (args.size() < min || args.size() > max)
                throw NotAnExpression();
        };
        if (function == QLatin1String("IF")) {
            count(3, 3);
            return std::make_shared<If>(args.at(0), args.at(1), args.at(2));
        }
        // Name, function, fewest and most arguments. A new function needs its row here and a case
        // in Call::eval, whose fallback is an empty value.
        static const std::tuple<const char*, Fn, int, int> functions[] = {
            {"FORMAT", Fn::Format, 2, 2}, {"ROUND", Fn::Round, 1, 2}, {"ABS", Fn::Abs, 1, 1},
            {"UPPER", Fn::Upper, 1, 1},   {"LOWER", Fn::Lower, 1, 1}, {"TRIM", Fn::Trim, 1, 1}};
        for (auto [word, fn, min, max] : functions)
            if (function == QLatin1String(word)) {
                count(min, max);
                return std::make_shared<Call>(fn, args);
            }
        throw NotAnExpression();
    }

    // The argument becomes an Expression of its own, handed to the scope, and the surrounding tree
    // gets just the slot. An aggregate inside another, as in SUM(MAX(x)), is refused through
    // m_inAggregate.
    NodePtr aggregate(AggregateKind kind)
    {
        if (m_inAggregate)
            throw NotAnExpression();
        Expression arg;
        QString band;
        auto bandName = [&] {
            Token t = take();
            if (t.type != Tok::Name && t.type != Tok::QuotedName)
                throw NotAnExpression();
            band = t.text;
        };
        m_inAggregate = true;
        // COUNT takes a band and no expression: in COUNT(Righe) the name is a band even if a field
        // is called the same.
        if (kind == AggregateKind::Count) {
            if (!symbol(")")) {
                bandName();
                expect(")");
            }
        } else {
            arg.m_root = expression();
            if (symbol(","))
                bandName();
            expect(")");
        }
        m_inAggregate = false;
        return std::make_shared<AggregateRef>(m_scope.addAggregate(kind, arg, band));
    }

    QList<Token> m_tokens;
    int m_pos = 0;
    int m_depth = 0;
    bool m_inAggregate = false;
    CompileScope& m_scope;
};

Expression compileExpression(const QString& source, CompileScope& scope)
{
    if (source.size() > maxSourceChars || source.trimmed().isEmpty())
        throw NotAnExpression();
    return Parser(source, scope).parse(source);
}

// A default-built Expression, such as the argument handed over for COUNT, gives an invalid
// QVariant.
QVariant Expression::evaluate(EvalContext& context) const { return m_root ? m_root->eval(context) : QVariant(); }

// Text is true when it is not empty, so '0' and 'FALSE' are both true; a date is true as well.
bool isTrue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return !value.toString().isEmpty();
    if (isNumeric(value))
        return value.toDouble() != 0;
    return true;
}

double toNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (isNumeric(value))
        return value.toDouble();
    if (isDate(value))
        return days(value);
    // Stays 0 when the text is blank, because the parse is then skipped; blank text thus counts as
    // 0.
    double d = 0;
    if (value.typeId() == QMetaType::QString
        && (value.toString().trimmed().isEmpty() || parsesAsNumber(value.toString(), &d)))
        return d;
    evalError(UserText("[REP_ERR_NON_NUMERO]", "\"%1\" is not a number", {value.toString()}));
}

int compareValues(const QVariant& a, const QVariant& b)
{
    auto sign = [](double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull && bNull)
        return 0;
    // With a date on one side the other must convert to a number, so DATE > 45000 compares days,
    // and text such as 'abc' raises AppError. A null sorts before a date.
    if (isDate(a) || isDate(b)) {
        if (aNull)
            return -1;
        if (bNull)
            return 1;
        return sign(toNumber(a) - toNumber(b));
    }
    // These just receive the trial parse; the comparison converts again through toNumber. A null
    // passes as a number, so it equals 0.
    double x = 0, y = 0;
    const bool aNum = aNull || isNumeric(a) || (a.typeId() == QMetaType::QString && parsesAsNumber(a.toString(), &x));
    const bool bNum = bNull || isNumeric(b) || (b.typeId() == QMetaType::QString && parsesAsNumber(b.toString(), &y));
    // Two texts compare as text even if both look numeric: '10' comes before '9', whereas the
    // number 10 is greater than '9'.
    if (aNum && bNum && (isNumeric(a) || isNumeric(b) || aNull || bNull))
        return sign(toNumber(a) - toNumber(b));
    // Text compares by character code, case included. A null formats as empty, so it equals ''.
    return sign(formatValue(a).compare(formatValue(b)));
}

}
