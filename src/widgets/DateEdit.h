#pragma once
#include <QDateEdit>

// A date box with a calendar that can be empty: it never fills in a date by
// itself. Its value is a date-time in days since 30 December 1899, 0 when empty
// (an unreadable text reads as empty too).
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    double days() const;
    void setDays(double days); // 0 empties the box
    bool isEmpty() const;
    void clear() override;

signals:
    void daysChanged(double days);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
