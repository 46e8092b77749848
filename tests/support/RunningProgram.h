#pragma once
#include "EngineCellar.h"
#include "TempDataDir.h"

#include "core/Clock.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "shell/MainForm.h"
#include "shell/Program.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <memory>

// The program started in a temporary data directory (its current directory),
// with a fixed clock, a scripted message box and scripted modal windows;
// `seed` fills the database before the start, `answers` answer the questions
// the start asks; `onServer` moves the seeded cellar to a database of the
// tests' own server first; `startScripts` drive the windows the start itself
// shows. Every window exists, none is shown.
class RunningProgram {
public:
    explicit RunningProgram(const std::function<void(TempDataDir&)>& seed = {}, const QList<bool>& answers = {},
                            bool onServer = false, const QList<ScriptedModal::Script>& startScripts = {})
        : clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), m_previousDir(QDir::currentPath())
    {
        if (seed)
            seed(dir);
        if (onServer)
            moveToServer(dir);
        box.answers = answers;
        modal.scripts = startScripts;
        QDir::setCurrent(dir.path());
        Clock::install(&clock);
        MessageBox::install(&box);
        Modal::install(&modal);
        start();
    }
    ~RunningProgram()
    {
        program.reset();
        Modal::install(nullptr);
        MessageBox::install(nullptr);
        Clock::install(nullptr);
        QDir::setCurrent(m_previousDir);
    }

    // Ends the run and starts the program again on the same data directory.
    void restart()
    {
        program.reset();
        start();
    }

    TMainForm& main() const { return *program->MainForm; }

    TempDataDir dir;
    FixedClock clock;
    ScriptedMessageBox box;
    ScriptedModal modal;
    std::unique_ptr<Program> program;
    QStringList startMessages;                   // what the start showed (nothing, when all went well)
    QList<ScriptedMessageBox::Shown> startShown; // the same with kinds and captions

private:
    void start()
    {
        box.shown.clear();
        program = std::make_unique<Program>();
        program->start();
        startMessages = box.texts();
        startShown = box.shown;
        box.shown.clear();
    }

    QString m_previousDir;
};
