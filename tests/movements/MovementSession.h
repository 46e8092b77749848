#pragma once
#include "TempDataDir.h"

#include "os/Clock.h"
#include "widgets/MessageBox.h"
#include "widgets/Modal.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class Program;
class TfrmInOut;
class QWidget;

// A whole program started in a temporary data directory, with the clock, the
// message box and modal showings under the test's control. Cards are added
// before start() so that the program reads them as a user's cellar.
class MovementSession {
public:
    explicit MovementSession(bool withDemoCellar = false);
    ~MovementSession();

    TempDataDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(10, 30))};
    ScriptedMessageBox messages;
    ScriptedModal modal;

    void start();
    // Opens the window from the main menu, runs the script on it, and closes it
    // with its close box when the script has not.
    void openWindow(const std::function<void(TfrmInOut&)>& script);

    // Reads back what is stored.
    QVariant journal(const QString& column, int row = 0) const; // rows by ID
    int journalRows() const;
    QVariant card(qint64 id, const QString& column) const;
    QStringList errors() const;

private:
    QString m_previousDir;
    std::unique_ptr<Program> m_program;
};

// Driving the window as a user does.
namespace drive {
void type(QWidget* box, const QString& text); // focuses the box, replaces its text by typing
void clickRow(TfrmInOut& window, int row);
void click(QWidget* button);
}
