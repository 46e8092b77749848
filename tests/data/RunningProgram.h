#pragma once
#include "TempDataDir.h"

#include "os/Clock.h"
#include "shell/MainForm.h"
#include "shell/Program.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <memory>

// The program started in a temporary data directory (its current directory),
// with a fixed clock and a scripted message box; `seed` fills the database
// before the start. Every window exists, none is shown.
class RunningProgram {
public:
    explicit RunningProgram(const std::function<void(TempDataDir&)>& seed = {})
        : clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), m_previousDir(QDir::currentPath())
    {
        if (seed)
            seed(dir);
        QDir::setCurrent(dir.path());
        Clock::install(&clock);
        MessageBox::install(&box);
        program = std::make_unique<Program>();
        program->start();
        startMessages = box.texts();
        box.shown.clear();
    }
    ~RunningProgram()
    {
        program.reset();
        MessageBox::install(nullptr);
        Clock::install(nullptr);
        QDir::setCurrent(m_previousDir);
    }

    TMainForm& main() const { return *program->MainForm; }

    TempDataDir dir;
    FixedClock clock;
    ScriptedMessageBox box;
    std::unique_ptr<Program> program;
    QStringList startMessages; // what the start showed (nothing, when all went well)

private:
    QString m_previousDir;
};
