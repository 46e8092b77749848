#pragma once
// Driving the report designer from a test: the window, its commands by name,
// the scripted seams it talks to.
#include "os/FileDialogs.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "report_ui/DesignerCanvas.h"
#include "report_ui/DesignerWindow.h"
#include "report_ui/ReportComponent.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTest>

namespace designer_test {

inline report::DesignerWindow* designerOf(QDialog& dialog) { return qobject_cast<report::DesignerWindow*>(&dialog); }

// Runs a command of the designer's menus, as a click on it would.
inline void trigger(QDialog& window, const char* name)
{
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    QVERIFY2(action, name);
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
}

inline QStringList textsOf(const report::TemplatePage& page)
{
    QStringList texts;
    for (const auto& object : page.objects)
        if (object->kind() == report::ObjectKind::Text)
            texts << object->lines.join(QLatin1Char('\n'));
    return texts;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The seams a designer without the program needs, installed while it lives.
struct Seams {
    Seams()
    {
        Modal::install(&modal);
        MessageBox::install(&box);
        FileDialogs::install(&files);
    }
    ~Seams()
    {
        FileDialogs::install(nullptr);
        MessageBox::install(nullptr);
        Modal::install(nullptr);
    }
    ScriptedModal modal;
    ScriptedMessageBox box;
    ScriptedFileDialogs files;
};

// Scripted file dialogs alone, for a designer opened by the running program.
struct ScriptedFiles {
    ScriptedFiles() { FileDialogs::install(&dialogs); }
    ~ScriptedFiles() { FileDialogs::install(nullptr); }
    ScriptedFileDialogs dialogs;
};

// The canvas point (pixels) of a spot on the paper (mm).
inline QPoint at(const report::DesignerCanvas& canvas, QPointF mm) { return canvas.toPixels(mm).toPoint(); }

}
