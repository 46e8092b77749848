#pragma once
// Using a window's menu bar as a person does: a click on the entry in the
// bar and, for a submenu, a click on the entry in the menu it opens.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace menu_clicks {

inline QAction* barEntry(QMainWindow& window, const QString& name)
{
    for (QAction* a : window.menuBar()->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Clicks the bar's entry `top`, then, when it opens a menu, the entry `sub`
// of that menu (found by its object name, or given as an action).
inline void click(QMainWindow& window, const QString& top, QAction* sub = nullptr)
{
    QMenuBar* bar = window.menuBar();
    QAction* entry = barEntry(window, top);
    QVERIFY2(entry, qPrintable("no menu entry " + top));
    const QRect at = bar->actionGeometry(entry);
    QVERIFY2(at.isValid(), qPrintable("the menu bar does not show " + top));
    QTest::mouseClick(bar, Qt::LeftButton, {}, at.center());
    if (QMenu* menu = entry->menu()) {
        QVERIFY2(menu->isVisible(), qPrintable("the menu " + top + " did not open"));
        QVERIFY(sub);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sub).center());
    }
}

inline void click(QMainWindow& window, const QString& top, const QString& sub)
{
    QAction* entry = barEntry(window, top);
    QVERIFY2(entry && entry->menu(), qPrintable("no menu " + top));
    QAction* subEntry = entry->menu()->findChild<QAction*>(sub);
    QVERIFY2(subEntry, qPrintable("no entry " + sub + " in " + top));
    click(window, top, subEntry);
}

}
