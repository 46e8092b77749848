#pragma once
#include "RunningProgram.h"

#include "cards/EnocellForm.h"
#include "os/FileDialogs.h"
#include "os/Shell.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <functional>

// The program started on a temporary data directory with the wine-card
// window reachable from the main menu; the shell and the file dialogs are
// recorded and scripted. `open` shows the window from its menu entry, runs
// the script while it is shown, then closes it by its close box unless the
// script did.
class CardWindow {
public:
    explicit CardWindow(const std::function<void(TempDataDir&)>& seed = {}, bool onServer = false)
        : run(seed, {}, onServer)
    {
        Shell::install(&shell);
        FileDialogs::install(&files);
    }
    ~CardWindow()
    {
        FileDialogs::install(nullptr);
        Shell::install(nullptr);
    }

    TfrmEnocell& window() const { return *run.program->frmEnocell; }
    db::Table& cards() const { return run.main().context().cards(); }

    void open(const std::function<void(TfrmEnocell&)>& script)
    {
        run.modal.scripts << [script](QDialog& shown) {
            auto& w = static_cast<TfrmEnocell&>(shown);
            script(w);
            if (w.isVisible())
                w.close();
        };
        run.main().ArchivioClick();
    }

    template <class T = QWidget>
    T* find(const char* name) const
    {
        T* found = window().findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("the wine-card window has no %s", name);
        return found;
    }

    void click(const char* name) const { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }

    // Types into a text box (or a drop-down's box) over whatever it holds.
    void type(const char* name, const QString& text) const
    {
        QWidget* box = find(name);
        if (auto* edit = box->findChild<QLineEdit*>(); edit && !qobject_cast<QLineEdit*>(box))
            box = edit;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    QString text(const char* name) const { return find<QLineEdit>(name)->text(); }

    QVariant stored(const QString& sql, const QVariantList& values = {}) const { return run.dir.scalar(sql, values); }
    int cardCount() const { return stored(QStringLiteral("SELECT count(*) FROM Schede")).toInt(); }
    QStringList errors() const
    {
        QStringList texts;
        for (const auto& s : run.box.shown)
            if (s.kind == MessageBox::Kind::Error)
                texts << s.text;
        return texts;
    }

    RunningProgram run;
    RecordingShell shell;
    ScriptedFileDialogs files;
};
