#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;
class DateEdit;

namespace db {
class Table;
}

// Binds one control to one column of a table's current row. The control shows
// the value (through the column's display format while the table is browsed,
// as a plain value while it is edited), refuses typing, choosing and ticking
// until the table is put into edit or insert state, and writes its text into
// the row when the user leaves it. It never starts an edit by itself.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    static FieldBinding* bind(QLineEdit* edit, db::Table& table, const QString& field);
    static FieldBinding* bind(QComboBox* combo, db::Table& table, const QString& field);
    static FieldBinding* bind(QCheckBox* check, db::Table& table, const QString& field);
    static FieldBinding* bind(DateEdit* date, db::Table& table, const QString& field);

    // Writes what every bound control under `root` holds into its row, as
    // leaving the controls would.
    static void commitAll(QWidget* root);

    QWidget* control() const { return m_control; }
    QString fieldName() const { return m_field; }
    void refresh();
    void commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Line, Combo, Check, Date };
    FieldBinding(QWidget* control, Kind kind, db::Table& table, const QString& field);
    QString editText() const;  // the field as it is shown for editing
    QString shownText() const; // what the control holds now
    bool editing() const;
    bool isNumber() const;

    QPointer<QWidget> m_control;
    Kind m_kind;
    db::Table& m_table;
    QString m_field;
    bool m_refreshing = false;
};
