/*
 * Points the clock, message box and modal hooks at this object's members and enters the data
 * directory; the destructor undoes both. The program ends before the hooks are cleared, so its
 * shutdown still finds them, and before a fresh one is built, so the two never overlap.
 */
#include "ProgramSeams.h"

#include "shell/MainForm.h"

#include <QDir>

ProgramSeams::ProgramSeams(const QString& dataDir)
    : clock(QDateTime(QDate(2026, 3, 14), QTime(10, 30))), m_previousDir(QDir::currentPath())
{
    QDir::setCurrent(dataDir);
    Clock::install(&clock);
    MessageBox::install(&messages);
    Modal::install(&modal);
}

ProgramSeams::~ProgramSeams()
{
    program.reset();
    Modal::install(nullptr);
    MessageBox::install(nullptr);
    Clock::install(nullptr);
    QDir::setCurrent(m_previousDir);
}

bool ProgramSeams::start()
{
    program.reset();
    program = std::make_unique<Program>();
    return program->start();
}

bool ProgramSeams::startAndActivate()
{
    if (!start())
        return false;
    program->MainForm->FormActivate();
    return true;
}

QString ProgramSeams::takeMessages()
{
    const QString text = messages.texts().join(QLatin1Char('\n'));
    messages.shown.clear();
    return text;
}
