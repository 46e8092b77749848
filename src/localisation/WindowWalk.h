#pragma once
#include <QFlags>
#include <QList>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QWidget;
class TranslationTable;

using Translator = std::function<QString(const QString&)>;

// Passes the texts of one window through the translation, once, when the
// window is created. Each window states in one chain what it translates and in
// which order, finding named components by their objectName:
//
//   WindowWalk(this, translate).caption().groupBox("GroupBox1")
//       .navigatorHints("DBNav").gridTitles("schedeGrid")
//       .components(WindowWalk::Labels | WindowWalk::BitButtons);
//
// Each step reads a property, translates it and writes it back. Kinds of
// component: a label is a QLabel (its text), a group box a QGroupBox (title),
// a check box a QCheckBox and a radio button a QRadioButton (text), a bit
// button a QPushButton (its text; its tool tip stays as designed), a speed
// button a flat (auto-raise) QToolButton (tool tip, then text).
class WindowWalk {
public:
    enum Kind {
        Labels = 0x1,
        RadioButtons = 0x2,
        BitButtons = 0x4,
        SpeedButtons = 0x8,
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    WindowWalk(QWidget* window, Translator translate);
    WindowWalk(QWidget* window, const TranslationTable& table);

    WindowWalk& caption();
    WindowWalk& label(const char* name);
    WindowWalk& groupBox(const char* name);
    WindowWalk& checkBox(const char* name);
    // The text only: the button's hint is not part of this step.
    WindowWalk& speedButtonCaption(const char* name);
    // The tool tips of the navigator's buttons (First, Prior, Next, Last), by
    // position, first to last.
    WindowWalk& navigatorHints(const char* name);
    // The horizontal header titles (display role) of the view's model, first
    // column to last.
    WindowWalk& gridTitles(const char* viewName);
    WindowWalk& gridTitles(QAbstractItemModel* model);
    // Every component of the window of the given kinds, wherever it sits, in
    // the order of the window's object tree. The buttons of a navigator walked
    // above are part of the navigator, not components of their own; other
    // windows that this one owns (dialogs) are not part of it.
    WindowWalk& components(Kinds kinds);

private:
    template <typename T>
    T* named(const char* name, const char* kind) const;
    QString tr(const QString& text) const { return m_translate(text); }

    QWidget* m_window;
    Translator m_translate;
    QList<QWidget*> m_navigators;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WindowWalk::Kinds)

// The main window's menu entries: the title of every menu and the text of every
// entry of its menu bar (print entries built at run time included) and of its
// pop-up menus, each once, menus before their entries. Menus of other windows
// that the main window owns are theirs.
void translateMenus(QWidget* mainWindow, const Translator& translate);
