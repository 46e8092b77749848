/*
 * Translates a window's texts in place by reading each property, passing it through one function
 * and writing it back. The named steps look a component up by objectName, while components sweeps
 * the whole object tree by kind. Steps return the walk itself so they can be chained, and their
 * order matters: navigatorHints records the navigators that components must later leave alone.
 * translateMenus works separately on the main window's actions, with a set that keeps an entry
 * from being translated twice.
 */
#include "localisation/WindowWalk.h"

#include "core/TranslationTable.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>

WindowWalk::WindowWalk(QWidget* window, Translator translate) : m_window(window), m_translate(std::move(translate)) {}

// The table is held by reference, so it must outlive the walk; a walk used up in one chain meets
// this.
WindowWalk::WindowWalk(QWidget* window, const TranslationTable& table)
    : WindowWalk(window, [&table](const QString& text) { return table.translate(text); })
{}

// Searches at any depth below the window. A missing name gives a warning and null, and the calling
// step then does nothing, so the rest of the chain still runs.
template <typename T>
T* WindowWalk::named(const char* name, const char* kind) const
{
    T* found = m_window->findChild<T*>(QString::fromLatin1(name));
    if (!found) // a window that names a component it lacks: a slip of its code
        qWarning("WindowWalk: %s has no %s named %s", qPrintable(m_window->objectName()), kind, name);
    return found;
}

WindowWalk& WindowWalk::caption()
{
    m_window->setWindowTitle(tr(m_window->windowTitle()));
    return *this;
}

WindowWalk& WindowWalk::label(const char* name)
{
    if (auto* l = named<QLabel>(name, "label"))
        l->setText(tr(l->text()));
    return *this;
}

WindowWalk& WindowWalk::groupBox(const char* name)
{
    if (auto* box = named<QGroupBox>(name, "group box"))
        box->setTitle(tr(box->title()));
    return *this;
}

WindowWalk& WindowWalk::checkBox(const char* name)
{
    if (auto* box = named<QCheckBox>(name, "check box"))
        box->setText(tr(box->text()));
    return *this;
}

WindowWalk& WindowWalk::speedButtonCaption(const char* name)
{
    if (auto* button = named<QToolButton>(name, "speed button"))
        button->setText(tr(button->text()));
    return *this;
}

WindowWalk& WindowWalk::navigatorHints(const char* name)
{
    auto* navigator = named<QWidget>(name, "navigator");
    if (!navigator)
        return *this;
    for (QToolButton* button : navigator->findChildren<QToolButton*>())
        button->setToolTip(tr(button->toolTip()));
    // Must happen before components: flat navigator buttons would otherwise count as speed buttons
    // there, and their tool tips would be translated a second time.
    m_navigators << navigator;
    return *this;
}

WindowWalk& WindowWalk::gridTitles(const char* viewName)
{
    auto* view = named<QAbstractItemView>(viewName, "grid");
    if (view && view->model())
        gridTitles(view->model());
    return *this;
}

WindowWalk& WindowWalk::gridTitles(QAbstractItemModel* model)
{
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString translated = tr(title);
        // A title that translation leaves unchanged is not written, so the model gets no needless
        // header change.
        if (translated != title)
            model->setHeaderData(column, Qt::Horizontal, translated, Qt::DisplayRole);
    }
    return *this;
}

WindowWalk& WindowWalk::components(Kinds kinds)
{
    const auto insideNavigator = [this](const QWidget* w) {
        for (const QWidget* navigator : std::as_const(m_navigators))
            if (navigator->isAncestorOf(w))
                return true;
        return false;
    };
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        // findChildren also descends into dialogs owned by this window; window() gives the nearest
        // top-level ancestor, which for their contents is the dialog.
        if (w->window() != m_window)
            continue; // a window of its own (a dialog it keeps) walks itself
        // None of these four classes derives from another, so a component of a kind not asked for
        // matches no later branch and keeps its text.
        if (auto* l = qobject_cast<QLabel*>(w); l && kinds.testFlag(Labels)) {
            l->setText(tr(l->text()));
        } else if (auto* r = qobject_cast<QRadioButton*>(w); r && kinds.testFlag(RadioButtons)) {
            r->setText(tr(r->text()));
        } else if (auto* p = qobject_cast<QPushButton*>(w); p && kinds.testFlag(BitButtons)) {
            p->setText(tr(p->text()));
        } else if (auto* t = qobject_cast<QToolButton*>(w);
                   t && t->autoRaise() && kinds.testFlag(SpeedButtons) && !insideNavigator(t)) {
            t->setToolTip(tr(t->toolTip()));
            t->setText(tr(t->text()));
        }
    }
    return *this;
}

namespace {
// Translates a menu's title, then its entries recursively. An action is marked before the descent,
// so a menu reached by two routes is handled once.
void translateMenu(const QList<QAction*>& actions, const Translator& translate, QSet<QAction*>& done)
{
    for (QAction* action : actions) {
        if (action->isSeparator() || done.contains(action))
            continue;
        done.insert(action);
        if (QMenu* menu = action->menu()) {
            menu->setTitle(translate(menu->title()));
            // A menu can hang on an action other than its own menuAction; marking both lets the
            // pop-up pass below recognise it.
            done.insert(menu->menuAction());
            translateMenu(menu->actions(), translate, done);
        } else {
            action->setText(translate(action->text()));
        }
    }
}
}

void translateMenus(QWidget* mainWindow, const Translator& translate)
{
    QSet<QAction*> done;
    // menuWidget(), not menuBar(): asking must not create a menu bar.
    auto* main = qobject_cast<QMainWindow*>(mainWindow);
    auto* bar = main ? qobject_cast<QMenuBar*>(main->menuWidget()) : mainWindow->findChild<QMenuBar*>();
    if (bar)
        translateMenu(bar->actions(), translate, done);
    // Pop-up menus of the window outside its menu bar; not those of the other
    // windows it may own.
    for (QMenu* menu : mainWindow->findChildren<QMenu*>()) {
        // A menu whose parent is another menu or a menu bar is left to the walk that starts there.
        // The others enter through their menuAction, so title and entries get the same treatment
        // as in the bar.
        QWidget* owner = menu->parentWidget();
        if (owner && !qobject_cast<QMenu*>(owner) && !qobject_cast<QMenuBar*>(owner) && owner->window() == mainWindow)
            translateMenu({menu->menuAction()}, translate, done);
    }
}
