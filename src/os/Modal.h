#pragma once
#include <QList>
#include <functional>

class QDialog;

// Every modal showing of a window goes through here. The real one runs the
// dialog's own event loop; a test installs a scripted runner that shows the
// dialog without blocking, lets a script drive it by its components and close
// it with its own buttons, and returns the dialog's result.
class Modal {
public:
    virtual ~Modal() = default;
    virtual int exec(QDialog& dialog);

    static int run(QDialog& dialog) { return current().exec(dialog); }
    static Modal& current();
    static void install(Modal* modal); // not owned; nullptr restores the real one
};

class ScriptedModal : public Modal {
public:
    using Script = std::function<void(QDialog&)>;
    int exec(QDialog& dialog) override;
    // Scripts run in order, one per modal showing; with none left the dialog is
    // shown and rejected at once.
    QList<Script> scripts;
    QList<QDialog*> shown;
};
