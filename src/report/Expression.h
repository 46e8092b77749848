#pragma once
#include "core/UserText.h"
// Expressions inside square brackets in a report text:
//   fields        Descrizione, Schede."Descrizione", MainForm.Schede.Descrizione
//   variables     DATE, TIME, PAGE#, TOTALPAGES, LINE#, SELECTION (what the
//                 program says the printed rows were chosen by; may be empty)
//   literals      12, 3.5, 'text' ('' for a quote), TRUE, FALSE
//   operators     + - * / MOD, = <> < > <= >=, AND OR NOT, parentheses
//   functions     IF(c, a, b), SUM(x [, band]), AVG, MIN, MAX, COUNT([band]),
//                 FORMAT(x, 'pattern'), ROUND(x [, decimals]), ABS, UPPER, LOWER, TRIM
// Names are compared without regard to case. A bracket holding nothing but an
// upper-case name ([CODICE]) is a translation token, never a field.
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace report {

// The failure of a name of a table that the report was not given.
UserText noDataSet(const QString& name);

enum class Variable { Date, Time, Page, TotalPages, Line, Selection };
enum class AggregateKind { Sum, Count, Avg, Min, Max };

// The text in brackets is no expression (bad syntax, or a name nothing
// answers to, as a translation token left without a value): print it as written.
class NotAnExpression : public std::exception {
public:
    const char* what() const noexcept override { return "not an expression"; }
};

class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant field(int dataSet, const QString& field) = 0;
    virtual QVariant variable(Variable variable) = 0;
    virtual QVariant aggregate(int slot) = 0;
};

namespace detail {
struct Node;
}

class Expression {
public:
    Expression() = default;
    bool isNull() const { return !m_root; }
    QVariant evaluate(EvalContext& context) const; // throws AppError ("division by zero", ...)
    const QString& source() const { return m_source; }

private:
    friend class Parser;
    std::shared_ptr<const detail::Node> m_root;
    QString m_source;
};

// What a compiled expression may refer to. The preparation implements it.
class CompileScope {
public:
    virtual ~CompileScope() = default;
    virtual int findDataSet(const QString& name) = 0;                // -1: none
    virtual QString findField(int dataSet, const QString& name) = 0; // empty: none
    // A name without a dataset: fills dataSet and the field's spelling.
    virtual bool findBareField(const QString& name, int* dataSet, QString* field) = 0;
    virtual void fieldUsed(int /*dataSet*/, const QString& /*field*/) {}
    virtual void variableUsed(Variable) {}
    // arg is null for COUNT; band is empty when not named. Returns the slot
    // that EvalContext::aggregate() answers for.
    virtual int addAggregate(AggregateKind kind, const Expression& arg, const QString& band) = 0;
};

// Throws NotAnExpression, or AppError when the text is meant as an expression
// but names a field or dataset that does not exist.
Expression compileExpression(const QString& source, CompileScope& scope);

// Rules shared by evaluation and aggregates.
bool isTrue(const QVariant& value);
int compareValues(const QVariant& a, const QVariant& b);
double toNumber(const QVariant& value);

}
