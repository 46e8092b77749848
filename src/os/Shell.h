#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

class AppError;

// Hands a document, folder or web address to the desktop's own program for it.
// A target that names nothing, or that the desktop has no program for, throws
// AppError naming it, so the user learns why nothing opened.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const QString& target);
    static AppError cannotOpen(const QString& target);

    // What a text names for the desktop to open: an existing file or folder,
    // or an explicit http, https, mailto or file address. Anything else (a
    // word, a missing path, a bare host name) names nothing: an empty URL.
    static QUrl addressOf(const QString& target);

    static Shell& current();
    static void install(Shell* shell); // not owned; nullptr restores the desktop
};

class RecordingShell : public Shell {
public:
    void open(const QString& target) override;
    QStringList opened;
    QStringList refused; // targets the desktop is to have no program for
};
