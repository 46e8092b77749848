/*
 * Keeps a control and one column of a table's current row in step, both ways. Table signals lead
 * to refresh(), which sets the control's content and, where it has one, its read-only state;
 * leaving, choosing or ticking leads to commit(), which compares before it writes. Setting a
 * control can itself signal a change, so refresh() raises m_refreshing and commit() does nothing
 * while it is up. The event filter stops input that a read-only state does not cover. The table is
 * held by reference and must outlive the bindings.
 */
#include "widgets/FieldBinding.h"

#include "core/Errors.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "widgets/DateEdit.h"
#include "widgets/ErrorGuard.h"
#include "widgets/TypedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

namespace {

// A one-line box shows a pasted line break or tab as a blank; it keeps a
// blank too, so that what is stored (searched, printed) is what was seen.
void keepOnOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\t]"));
        if (!text.contains(breaks))
            return;
        const auto flat = [](QString t) { return t.replace(breaks, QStringLiteral(" ")); };
        // The part before the cursor is flattened by itself to find the cursor's new place: in
        // "a\r\nb" with the cursor at 3, "a\r\n" becomes "a " and the cursor goes to 2.
        const qsizetype cursor = flat(text.left(edit->cursorPosition())).size();
        // Inserting over the selection keeps the undo history, which setText() would clear.
        edit->selectAll();
        edit->insert(flat(text));
        edit->setCursorPosition(int(cursor));
    });
}

}

// The control is the parent, so the binding is deleted with it and the caller of bind() has
// nothing to free.
FieldBinding::FieldBinding(QWidget* control, Kind kind, db::Table& table, const QString& field)
    : QObject(control), m_control(control), m_kind(kind), m_table(table), m_field(field)
{
    setObjectName(QStringLiteral("binding:") + field);
    connect(&table, &db::Table::currentChanged, this, &FieldBinding::refresh);
    connect(&table, &db::Table::stateChanged, this, &FieldBinding::refresh);
    connect(&table, &db::Table::viewReset, this, &FieldBinding::refresh);
    connect(&table, &db::Table::fieldChanged, this, [this](int column) {
        if (m_table.isOpen() && m_table.column(column).name.compare(m_field, Qt::CaseInsensitive) == 0)
            refresh();
    });
    control->installEventFilter(this);
    // Keys typed into an editable combo box go to its inner line edit, so that needs the filter
    // too. lineEdit() is null unless the box is editable, which is why bind() calls setEditable()
    // before it creates the binding.
    if (kind == Kind::Combo)
        static_cast<QComboBox*>(control)->lineEdit()->installEventFilter(this);
    refresh();
}

FieldBinding* FieldBinding::bind(QLineEdit* edit, db::Table& table, const QString& field)
{
    auto* b = new FieldBinding(edit, Kind::Line, table, field);
    keepOnOneLine(edit);
    connect(edit, &QLineEdit::editingFinished, b, [b] { guard::run([b] { b->commit(); }); });
    return b;
}

FieldBinding* FieldBinding::bind(QComboBox* combo, db::Table& table, const QString& field)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    keepTypedText(*combo);
    auto* b = new FieldBinding(combo, Kind::Combo, table, field);
    keepOnOneLine(combo->lineEdit());
    connect(combo->lineEdit(), &QLineEdit::editingFinished, b, [b] { guard::run([b] { b->commit(); }); });
    // Choosing an entry commits at once, without waiting for the focus to leave the line edit.
    connect(combo, &QComboBox::activated, b, [b] { guard::run([b] { b->commit(); }); });
    return b;
}

FieldBinding* FieldBinding::bind(QCheckBox* check, db::Table& table, const QString& field)
{
    auto* b = new FieldBinding(check, Kind::Check, table, field);
    // toggled also fires for the setChecked() in refresh(); a tick that merely shows the row must
    // not be written back.
    connect(check, &QCheckBox::toggled, b, [b] {
        if (!b->m_refreshing)
            guard::run([b] { b->commit(); });
    });
    return b;
}

FieldBinding* FieldBinding::bind(DateEdit* date, db::Table& table, const QString& field)
{
    auto* b = new FieldBinding(date, Kind::Date, table, field);
    // The box changes its date only when a typed date is taken or one is
    // chosen in the calendar: both count as leaving the box.
    connect(date, &DateEdit::daysChanged, b, [b] {
        if (!b->m_refreshing)
            guard::run([b] { b->commit(); });
    });
    return b;
}

// There is no guard here: the first commit that throws ends the loop, leaves the later controls
// unwritten and passes the failure to the caller.
void FieldBinding::commitAll(QWidget* root)
{
    for (FieldBinding* b : root->findChildren<FieldBinding*>())
        b->commit();
}

bool FieldBinding::editing() const { return m_table.isOpen() && m_table.isEditing(); }

// commit() compares the box with this text, so it must match what refresh() puts into a line edit
// during an edit; otherwise merely leaving the box would write to the row. A Float read as "2.5"
// becomes "2,5" where the locale has a decimal comma.
QString FieldBinding::editText() const
{
    if (!m_table.isOpen() || m_table.columnIndex(m_field) < 0)
        return {};
    db::Field f = const_cast<db::Table&>(m_table).field(m_field);
    if (f.isNull())
        return {};
    switch (f.info().kind) {
    case db::FieldKind::Float: {
        QString text = f.asString();
        text.replace(QLatin1Char('.'), QLocale().decimalPoint());
        return text;
    }
    case db::FieldKind::DateTime: return QString();
    default: return f.asString();
    }
}

QString FieldBinding::shownText() const
{
    switch (m_kind) {
    case Kind::Line: return static_cast<QLineEdit*>(m_control.data())->text();
    case Kind::Combo: return static_cast<QComboBox*>(m_control.data())->currentText();
    default: return {};
    }
}

void FieldBinding::refresh()
{
    if (!m_control)
        return;
    m_refreshing = true;
    // With a closed table or an unknown column the control is shown blank, unticked or at 0.0, and
    // no field is asked for.
    const bool known = m_table.isOpen() && m_table.columnIndex(m_field) >= 0;
    const bool edit = editing();
    switch (m_kind) {
    case Kind::Line: {
        auto* e = static_cast<QLineEdit*>(m_control.data());
        e->setReadOnly(!edit);
        e->setText(!known ? QString() : edit ? editText() : m_table.field(m_field).displayText());
        e->setCursorPosition(0);
        break;
    }
    case Kind::Combo: {
        auto* c = static_cast<QComboBox*>(m_control.data());
        c->lineEdit()->setReadOnly(!edit);
        c->setEditText(known ? m_table.field(m_field).asString() : QString());
        c->lineEdit()->setCursorPosition(0);
        break;
    }
    case Kind::Check:
        static_cast<QCheckBox*>(m_control.data())->setChecked(known && m_table.field(m_field).asBoolean());
        break;
    case Kind::Date: {
        auto* d = static_cast<DateEdit*>(m_control.data());
        d->setReadOnly(!edit);
        d->setDays(known ? m_table.field(m_field).asDateTime() : 0.0);
        break;
    }
    }
    m_refreshing = false;
}

void FieldBinding::commit()
{
    if (!m_control || m_refreshing || !editing())
        return;
    db::Field f = m_table.field(m_field);
    switch (m_kind) {
    case Kind::Line:
    case Kind::Combo: {
        const QString text = shownText();
        if (text != editText()) {
            try {
                // When the text is refused, the row's value goes back into the box before the
                // failure travels on to guard::run() or to the caller of commitAll().
                f.setAsString(text);
            } catch (...) {
                refresh();
                throw;
            }
        }
        break;
    }
    case Kind::Check: {
        const bool on = static_cast<QCheckBox*>(m_control.data())->isChecked();
        // An empty flag reads as unticked: leaving it unticked changes nothing.
        if (f.asBoolean() != on)
            f.setAsBoolean(on);
        break;
    }
    case Kind::Date: {
        auto* box = static_cast<DateEdit*>(m_control.data());
        // A day the calendar lacks stays in the box for correction; the card
        // is not stored with the old date behind it.
        if (!box->acceptTyped())
            throw AppError(box->refusal());
        const double days = box->days();
        if (days != f.asDateTime())
            f.setAsDateTime(days);
        break;
    }
    }
}

namespace {

// A key that can be part of a number as the boxes read one: digits, a sign,
// the locale's decimal separator or the other one ('.' and ',' both are).
bool mayMakeNumber(const QKeyEvent& key)
{
    // Shortcuts such as Ctrl+C must reach the box, whatever letter they carry.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QLocale locale;
    // Keys without text, such as the arrows, and control characters, such as Backspace, pass. Each
    // character is judged alone: "1--2" can be typed and is left to commit(), while the "e" of
    // "1e5" is refused.
    for (const QChar c : key.text()) {
        if (!c.isPrint())
            continue;
        const QString one(c);
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !QStringLiteral("+-.,").contains(c)
            && one != locale.decimalPoint() && one != locale.negativeSign())
            return false;
    }
    return true;
}

}

bool FieldBinding::isNumber() const
{
    if (!m_table.isOpen() || m_table.columnIndex(m_field) < 0)
        return false;
    const db::FieldKind kind = m_table.column(m_table.columnIndex(m_field)).kind;
    return kind == db::FieldKind::Float || kind == db::FieldKind::SmallInt || kind == db::FieldKind::Integer;
}

bool FieldBinding::eventFilter(QObject* watched, QEvent* event)
{
    // A number box refuses, as it is typed, a key that cannot make a number;
    // pasted text is read when the box is left, and refused with a message.
    if (m_kind == Kind::Line && event->type() == QEvent::KeyPress && editing() && isNumber()
        && !mayMakeNumber(*static_cast<QKeyEvent*>(event))) {
        QApplication::beep();
        return true;
    }
    // Outside an edit the boxes show the row but take no choice or tick.
    if (!editing() && (m_kind == Kind::Combo || m_kind == Kind::Check)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            // Clicks in a combo box's inner line edit go through, so that its text can still be
            // selected; on the box itself they would open the list.
            if (m_kind == Kind::Check || watched == m_control)
                return true;
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Keys that move the focus or that a dialog answers to pass. Others are held back,
            // since an arrow could change the choice and Space the tick.
            const bool moves = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape
                               || key == Qt::Key_Return || key == Qt::Key_Enter;
            if (!moves)
                return true;
            break;
        }
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}
