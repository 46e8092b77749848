#pragma once
#include "core/Clock.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "shell/Program.h"

#include <QString>
#include <functional>
#include <memory>

// What the message loop did once the program's main window was up.
struct StartIdle {
    bool settled = false;     // false when the loop never stayed quiet
    double longestBusyMs = 0; // the longest the loop was busy after its first wait: a key typed then waits as long
    double settledMs = 0;     // from the first wait until the loop's last busy stretch before it stayed quiet
};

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
    // After start(): the main window shown and the message loop run as the
    // program runs them, so that what the program does at its first idle
    // (the cards read ahead of need) is done as for a user; once the loop has
    // waited and then stayed quiet, `script` runs inside it and the loop ends.
    StartIdle runAsTheProgram(const std::function<void()>& script);
    // start() and runAsTheProgram(); false when the start failed.
    bool startAndRun(const std::function<void()>& script, StartIdle* idle = nullptr);

    // Messages shown since the last call, one a line; empty when none.
    QString takeMessages();

    FixedClock clock;
    ScriptedMessageBox messages;
    ScriptedModal modal;
    std::unique_ptr<Program> program;

private:
    QString m_previousDir;
};
