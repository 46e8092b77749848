#pragma once
#include "core/Clock.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "shell/Program.h"

#include <QString>
#include <memory>

// The program as a benchmark runs it: in a data directory (made its current
// directory), with a fixed clock, scripted message boxes and scripted modal
// windows installed for as long as this object lives. The fixed clock keeps
// the splash window's deliberate minimum display time out of the figures;
// every other step of the start runs as it does for a user.
class ProgramSeams {
public:
    explicit ProgramSeams(const QString& dataDir);
    ~ProgramSeams();
    ProgramSeams(const ProgramSeams&) = delete;
    ProgramSeams& operator=(const ProgramSeams&) = delete;

    // A fresh program, started; the previous one ends first. False when the
    // start failed.
    bool start();
    // The start as the user waits for it: start() and the first activation of
    // the main window, which builds the seven lookup lists of the card window.
    bool startAndActivate();
    void stop() { program.reset(); }

    // Messages shown since the last call, one a line; empty when none.
    QString takeMessages();

    FixedClock clock;
    ScriptedMessageBox messages;
    ScriptedModal modal;
    std::unique_ptr<Program> program;

private:
    QString m_previousDir;
};
