#include "widgets/CurrencyEdit.h"

#include "db/DisplayFormat.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {

// Every prefix of an acceptable number is acceptable too ("", "-", "3,"), so
// one pattern serves both while typing and when done. Twelve whole digits keep
// the cents exact in a double.
const QRegularExpression& numberShape()
{
    static const QRegularExpression shape(QStringLiteral("[+-]?[0-9]{0,12}(?:[.,][0-9]{0,2})?"));
    return shape;
}

}

CurrencyEdit::CurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(numberShape(), this));
    connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_showing)
            return;
        double typed = 0.0;
        m_value = db::parseNumber(text, &typed) ? roundToCents(typed) : 0.0;
    });
    showValue();
}

double CurrencyEdit::roundToCents(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    const double cents = QString::number(value * 100.0, 'g', 15).toDouble();
    const double rounded = std::round(cents) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded; // no "-0"
}

void CurrencyEdit::setDisplayFormat(const QString& format)
{
    m_format = format;
    showValue();
}

void CurrencyEdit::setValue(double value)
{
    m_value = roundToCents(value);
    showValue();
}

QString CurrencyEdit::plainText() const
{
    if (m_value == 0.0)
        return {};
    QString text = QString::number(m_value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // The system's separator when the box can take it back, else '.'.
    if (QLocale().decimalPoint() == QStringLiteral(","))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

void CurrencyEdit::showValue()
{
    m_showing = true;
    setText(hasFocus() ? plainText() : db::formatNumber(m_value, m_format));
    m_showing = false;
}

void CurrencyEdit::focusInEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::PopupFocusReason)
        showValue();
    QLineEdit::focusInEvent(e);
}

void CurrencyEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A context menu takes the focus for a moment: the typing goes on after it.
    if (e->reason() != Qt::PopupFocusReason)
        showValue();
}
