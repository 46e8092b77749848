#pragma once
#include "EngineCellar.h"
#include "TempDataDir.h"

#include "context/CellarContext.h"
#include "core/Clock.h"
#include "os/MessageBox.h"
#include "os/Modal.h"

#include <QDir>
#include <functional>
#include <stdexcept>

// The cellar context over a temporary data directory, opened as the start
// opens it (the directory made current; language, database, settings, cards
// and journal) but without any window; a fixed clock, a scripted message box
// and scripted modal windows. `seed` fills the database first. For the rules
// that hold whichever window writes.
class OpenCellar {
public:
    explicit OpenCellar(const std::function<void(TempDataDir&)>& seed = {}, bool onServer = false)
        : clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0))), m_previousDir(QDir::currentPath())
    {
        if (seed)
            seed(dir);
        if (onServer)
            moveToServer(dir);
        QDir::setCurrent(dir.path());
        Clock::install(&clock);
        MessageBox::install(&box);
        Modal::install(&modal);
        context.setDataDir(dir.dataDir());
        context.translationTable().load(dir.file(QStringLiteral("language.ini")));
        context.database().setFileName(dir.databasePath());
        context.database().open();
        if (context.database().onServer() != onServer)
            throw std::runtime_error("the cellar is not on the engine the test asked for");
        context.settings().open();
        context.cards().open();
        context.journal().open();
    }
    ~OpenCellar()
    {
        Modal::install(nullptr);
        MessageBox::install(nullptr);
        Clock::install(nullptr);
        QDir::setCurrent(m_previousDir);
    }
    OpenCellar(const OpenCellar&) = delete;
    OpenCellar& operator=(const OpenCellar&) = delete;

    TempDataDir dir;
    FixedClock clock;
    ScriptedMessageBox box;
    ScriptedModal modal;
    CellarContext context;

private:
    QString m_previousDir;
};
