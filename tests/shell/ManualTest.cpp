#include "RunningProgram.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace {

// Windows the program makes when they are asked for, not at start.
const char* const kWindowsMadeOnDemand[] = {"PreviewWindow", "DesignerWindow", "frmImportCsv"};

QString manual(const char* file)
{
    QFile f(QStringLiteral(ENOCELL_SHARE_DIR "/manual/") + QLatin1String(file));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList idsIn(const QString& html)
{
    QStringList ids;
    const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (auto it = id.globalMatch(html); it.hasNext();)
        ids << it.next().captured(1);
    return ids;
}

// The main menu's entries by object name, with their captions, submenus
// included; the print menu's entries come from the catalogue, so only the
// menu itself counts.
void menuEntries(const QList<QAction*>& actions, QList<QPair<QString, QString>>& entries)
{
    for (QAction* a : actions) {
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        entries.append({a->objectName(), a->text().remove('&')});
        if (a->menu() && a->objectName() != QLatin1String("Stampe1"))
            menuEntries(a->menu()->actions(), entries);
    }
}

}

// Every entry of the main menu and every window of the program has its
// section in both manuals: an element whose id is "menu-" or "window-"
// followed by the entry's or window's object name.
class ManualTest : public QObject {
    Q_OBJECT
private slots:
    void everyMenuEntryAndWindowHasASectionInBothManuals()
    {
        RunningProgram run;
        QList<QPair<QString, QString>> wanted; // id, what it is, for the message
        QList<QPair<QString, QString>> entries;
        menuEntries(run.main().menuBar()->actions(), entries);
        QVERIFY(entries.size() > 10);
        for (const auto& [name, caption] : entries)
            wanted.append({"menu-" + name, QString("the menu entry %1 (\"%2\")").arg(name, caption)});
        QStringList windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((qobject_cast<QDialog*>(w) || w == &run.main()) && !w->objectName().isEmpty()
                && w->objectName() != QLatin1String("SplashForm"))
                windows << w->objectName();
        for (const char* name : kWindowsMadeOnDemand)
            windows << QLatin1String(name);
        windows.removeDuplicates();
        QVERIFY(windows.size() > 8);
        for (const QString& name : std::as_const(windows))
            wanted.append({"window-" + name, QString("the window %1").arg(name)});

        QStringList missing;
        for (const char* file : {"manual.html", "manuale.html"}) {
            const QString html = manual(file);
            QVERIFY2(!html.isEmpty(), file);
            const QStringList ids = idsIn(html);
            for (const auto& [id, what] : std::as_const(wanted))
                if (!ids.contains(id))
                    missing << QString("share/manual/%1 has no section for %2: give its heading id=\"%3\"")
                                   .arg(QLatin1String(file), what, id);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    }

    // What the manuals show is there: every picture they name is shipped
    // beside them, and every link inside them leads to a section.
    void picturesAndLinksOfTheManualsResolve()
    {
        for (const char* file : {"manual.html", "manuale.html"}) {
            const QString html = manual(file);
            const QStringList ids = idsIn(html);
            const QRegularExpression picture(QStringLiteral("<img [^>]*src=\"([^\"]+)\""));
            int pictures = 0;
            for (auto it = picture.globalMatch(html); it.hasNext(); ++pictures) {
                const QString src = it.next().captured(1);
                QVERIFY2(QFile::exists(QStringLiteral(ENOCELL_SHARE_DIR "/manual/") + src),
                         qPrintable(QString("%1: %2").arg(QLatin1String(file), src)));
            }
            QVERIFY2(pictures >= 8, file);
            const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(ids.contains(target), qPrintable(QString("%1: #%2").arg(QLatin1String(file), target)));
            }
        }
    }
};

ENOCELL_TEST(ManualTest)
#include "ManualTest.moc"
