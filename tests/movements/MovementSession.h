#pragma once
#include "RunningProgram.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TfrmInOut;
class QWidget;

// The program running over a cellar that `seed` fills, with what the load and
// unload window needs: opening it from the main menu, and reading back what
// the movements stored.
class MovementSession : public RunningProgram {
public:
    using RunningProgram::RunningProgram;

    // Opens the window from the main menu, runs the script on it, and closes it
    // with its close box when the script has not.
    void openWindow(const std::function<void(TfrmInOut&)>& script);

    QVariant journal(const QString& column, int row = 0) const; // rows in the order written
    int journalRows() const;
    QVariant card(qint64 id, const QString& column) const;
    QStringList errors() const; // what the general error display showed
};

// Driving the window as a user does.
namespace drive {
void type(QWidget* box, const QString& text); // focuses the box, replaces its text by typing
void clickRow(TfrmInOut& window, int row);
void click(QWidget* button);
}
