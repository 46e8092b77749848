#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

// Hands a document, folder or web address to the desktop's own program for it.
// The result is not reported: a target that cannot be opened does nothing.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const QString& target);

    // What a text names for the desktop to open: an existing file or folder,
    // or an explicit http, https, mailto or file address. Anything else (a
    // word, a missing path, a bare host name) names nothing: an empty URL.
    static QUrl addressOf(const QString& target);

    static Shell& current();
    static void install(Shell* shell); // not owned; nullptr restores the desktop
};

class RecordingShell : public Shell {
public:
    void open(const QString& target) override { opened << target; }
    QStringList opened;
};
