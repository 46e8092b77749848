#pragma once
#include "TempDataDir.h"

#include "os/Clock.h"
#include "os/Shell.h"
#include "shell/Program.h"
#include "widgets/MessageBox.h"
#include "widgets/Modal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <memory>

// A program started in a temporary data directory (the current directory
// while it lives), with the message box, the shell, the clock and modal
// showings replaced, so nothing blocks and everything shown is recorded.
class ShellFixture {
public:
    explicit ShellFixture(bool demo = false) : m_dir(demo), m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        MessageBox::install(&box);
        Shell::install(&shell);
        Clock::install(&clock);
        Modal::install(&modal);
    }
    ~ShellFixture()
    {
        program.reset();
        QDir::setCurrent(m_previous);
        MessageBox::install(nullptr);
        Shell::install(nullptr);
        Clock::install(nullptr);
        Modal::install(nullptr);
    }

    // The start sequence; false when the main window could not be made.
    bool start()
    {
        program = std::make_unique<Program>();
        return program->start();
    }
    // The program's end as at a close: windows destroyed, connection closed.
    void stop() { program.reset(); }

    TMainForm& main() const { return *program->MainForm; }
    const TempDataDir& dir() const { return m_dir; }
    QString file(const QString& name) const { return m_dir.file(name); }
    bool exists(const QString& name) const { return QFile::exists(file(name)); }

    ScriptedMessageBox box;
    RecordingShell shell;
    FixedClock clock{QDateTime(QDate(2026, 12, 20), QTime(10, 0))};
    ScriptedModal modal;
    std::unique_ptr<Program> program;

private:
    TempDataDir m_dir;
    QString m_previous;
};

inline QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
