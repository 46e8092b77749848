#pragma once

class TMainForm;
class TSplashForm;
class TSelezioneForm;
class TfrmEnocell;
class TManutenzioneForm;
class TfrmInfo;
class TfrmInOut;

// The program's windows, each created once by the start sequence and kept for
// the whole run; every window reaches the others through the current program.
// Tests make a fresh program in a temporary data directory (the current
// directory when start() runs).
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    static Program& current();

    // The start sequence up to the message loop: splash, application title,
    // main window, the other windows in their order, splash hidden.
    void start();
    // Shows the main window and runs the message loop until it closes.
    int run();

    TSplashForm* SplashForm = nullptr;
    TMainForm* MainForm = nullptr;
    TSelezioneForm* SelezioneForm = nullptr;
    TfrmEnocell* frmEnocell = nullptr;
    TManutenzioneForm* ManutenzioneForm = nullptr;
    TfrmInfo* frmInfo = nullptr;
    TfrmInOut* frmInOut = nullptr;
};

// Shorthands used by every window, as the program names its instances.
TMainForm& mainForm();
