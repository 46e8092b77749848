#pragma once
#include "TempDataDir.h"

#include "context/CellarContext.h"
#include "core/Clock.h"
#include "os/MessageBox.h"

#include <functional>

// The cellar context over a temporary data directory, opened as the start
// opens it (language, database, settings, cards and journal) but without any
// window; a fixed clock and a scripted message box. `seed` fills the database
// first. For the rules that hold whichever window writes.
class OpenCellar {
public:
    explicit OpenCellar(const std::function<void(TempDataDir&)>& seed = {})
        : clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)))
    {
        if (seed)
            seed(dir);
        Clock::install(&clock);
        MessageBox::install(&box);
        context.DataDir = dir.dataDir();
        context.translationTable.load(dir.file(QStringLiteral("language.ini")));
        context.DB.setFileName(dir.databasePath());
        context.DB.open();
        context.intestazione.open();
        context.Schede.open();
        context.giornale.open();
    }
    ~OpenCellar()
    {
        MessageBox::install(nullptr);
        Clock::install(nullptr);
    }
    OpenCellar(const OpenCellar&) = delete;
    OpenCellar& operator=(const OpenCellar&) = delete;

    TempDataDir dir;
    FixedClock clock;
    ScriptedMessageBox box;
    CellarContext context;
};
