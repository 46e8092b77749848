#pragma once
#include <QString>
#include <memory>

class BackgroundBackup;
class CellarContext;
class TMainForm;
class TSplashForm;
class TSelezioneForm;
class TfrmEnocell;
class TManutenzioneForm;
class TfrmInfo;
class TfrmInOut;
class TfrmGiornale;
class TfrmInventario;
class TfrmStatistiche;
class TfrmCartaVini;
class WineListService;

// The program's windows, each created once by the start sequence and kept for
// the whole run, over the one cellar context they are all given. Tests make a
// fresh program in a temporary data directory (the current directory when
// start() runs).
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    CellarContext& context() const { return *m_context; }

    // The start sequence up to the message loop: splash, application title,
    // main window, the other windows in their order, splash hidden. False when
    // the main window could not be made (its failure has been shown): without
    // its database the program has nothing to offer, so it ends there.
    // A failure in another window's creation is shown and the start goes on;
    // that window's menu entry is disabled.
    bool start();
    // Shows the main window and runs the message loop until it closes.
    int run();
    // Ends the run when the system says so (a logout, a kill): the windows
    // open over the main window are closed, innermost first, then the main
    // window. Nobody is asked anything meanwhile: a change that cannot be
    // stored is abandoned, and named on the standard error.
    void end();
    bool ending() const { return m_endRequested; }
    // Whether the message loop runs: the start (its splash handling events
    // while it waits) is over and the main window is up.
    bool isRunning() const { return m_running; }
    // The backup of a server's cellar, while the program runs; null on a file.
    BackgroundBackup* backup() const { return m_backup.get(); }
    // Asked for once the run ends: the program is started again in the data
    // directory (after a change of language, to show it everywhere).
    void restartWhenEnded();
    QString restartDirectory() const { return m_restartIn; }
    // Before start(): the wine list's page is served on this address for the
    // whole run, whatever the menu remembers ("--serve-wine-list").
    void serveWineListOn(const QString& address) { m_wineListAddress = address; }
    // The wine list's page, made by start().
    WineListService* wineList() const { return m_wineList.get(); }

    TSplashForm* SplashForm = nullptr;
    TMainForm* MainForm = nullptr;
    TSelezioneForm* SelezioneForm = nullptr;
    TfrmEnocell* frmEnocell = nullptr;
    TManutenzioneForm* ManutenzioneForm = nullptr;
    TfrmInfo* frmInfo = nullptr;
    TfrmInOut* frmInOut = nullptr;
    TfrmGiornale* frmGiornale = nullptr;
    TfrmInventario* frmInventario = nullptr;
    TfrmStatistiche* frmStatistiche = nullptr;
    TfrmCartaVini* frmCartaVini = nullptr;

private:
    void holdCardsWhenIdle();
    void holdMoreCards();
    void startBackupWhenIdle();

    // Made first and gone last: every window works on it.
    std::unique_ptr<CellarContext> m_context;
    // Stopped before the windows go.
    std::unique_ptr<BackgroundBackup> m_backup;
    std::unique_ptr<WineListService> m_wineList;
    QString m_wineListAddress;
    bool m_endRequested = false;
    bool m_running = false;
    QString m_restartIn;
};
