#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The file-open and file-save dialogs. Both return an empty name when the user
// cancels. Tests install scripted answers.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // What the open dialog shows beside a file's name ("Italiano"), or "".
    using Describe = std::function<QString(const QString& path)>;
    // filter: Qt filter string ("files lng (*.lng);;all files (*)"); the first is selected.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                             const QString& presetFile, const Describe& describe = {});
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

    static FileDialogs& current();
    static void install(FileDialogs* dialogs); // not owned; nullptr restores the real ones
};

class ScriptedFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget*, const QString&, const QString& dir, const QString& filter, const QString& presetFile,
                     const Describe& describe = {}) override
    {
        lastDir = dir;
        lastFilter = filter;
        lastPreset = presetFile;
        lastDescribe = describe;
        ++openCalls;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString saveFile(QWidget*, const QString&, const QString& dir, const QString& filter) override
    {
        lastDir = dir;
        lastFilter = filter;
        ++saveCalls;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers; // empty string = cancel
    QString lastDir, lastFilter, lastPreset;
    Describe lastDescribe;
    int openCalls = 0, saveCalls = 0;
};
