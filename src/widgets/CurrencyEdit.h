#pragma once
#include <QLineEdit>
#include <QString>

// A right-aligned box for a price or a quantity. It takes a signed decimal
// number with at most two decimals, '.' or ',' as the separator; a key that
// would make the text anything else beeps and changes nothing. An empty box
// reads 0. While not being edited it shows its value through its display
// format ("0.00;;#" or "0;;#": zero shows as nothing); while being edited,
// the plain number.
class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    void setDisplayFormat(const QString& format);
    QString displayFormat() const { return m_format; }

    // What the box holds: the text being typed, parsed, or the value last put
    // in, rounded to two decimals.
    double value() const { return m_value; }
    void setValue(double value);

    // Rounds half away from zero at the second decimal, taking the number as
    // it would be written (2.675 gives 2.68, not the 2.67 of its binary form).
    static double roundToCents(double value);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showValue();
    QString plainText() const;

    double m_value = 0.0;
    QString m_format = QStringLiteral("0.00;;#");
    bool m_showing = false;
};
