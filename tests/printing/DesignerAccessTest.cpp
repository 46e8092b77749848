/*
 * Opens the report designer from its menu entry and reads, while it is open, what the shared
 * report component holds. One test does so in a fresh program and expects a single page without
 * objects. The other first runs the inventory printout, whose preview it dismisses, and expects
 * that printout's title and translated texts to be still there.
 */
#include "PrintTesting.h"
#include "TestMain.h"

#include <QTest>

namespace {

void trigger(TMainForm& form, const char* name)
{
    QAction* entry = form.findChild<QAction*>(QLatin1String(name));
    QVERIFY(entry);
    entry->trigger();
}

}

// The help menu's entry opens the report designer on what the report
// component holds at that moment.
class DesignerAccessTest : public QObject {
    Q_OBJECT
private slots:
    void atStartOnOneBlankPage()
    {
        RunningProgram running;
        // The -1 values tell a script that never ran from a report that is really empty, and
        // page(0) is read only when a page exists.
        int pages = -1, objects = -1;
        running.modal.scripts = {[&](QDialog&) {
            pages = running.main().context().reportComponent().pageCount();
            objects = pages > 0 ? running.main().context().reportComponent().page(0).objectCount() : -1;
        }};
        trigger(running.main(), "Personalizzazionestampe1");
        QVERIFY(running.box.shown.isEmpty());
        QCOMPARE(running.modal.shown.size(), 1);
        QCOMPARE(pages, 1);
        QCOMPARE(objects, 0);
    }

    void afterAPrintoutOnItsTranslatedTemplate()
    {
        RunningProgram running;
        running.modal.scripts = {printing_test::confirm(), [](QDialog& d) { d.reject(); }};
        printing_test::printEntry(running.main(), 1)->trigger(); // the inventory
        QString title, texts;
        // The scripts are replaced only after the printout, whose two dialogs used up the earlier
        // pair.
        running.modal.scripts = {[&](QDialog&) {
            report::Report& r = running.main().context().reportComponent();
            title = r.title();
            for (int o = 0; o < r.page(0).objectCount(); ++o)
                texts += r.page(0).object(o)->text();
        }};
        trigger(running.main(), "Personalizzazionestampe1");
        QVERIFY(running.box.shown.isEmpty());
        QCOMPARE(title, QStringLiteral("Enocell print preview"));
        QVERIFY2(texts.contains("Cellar inventory") && !texts.contains("[REP_"), qPrintable(texts));
    }
};

ENOCELL_TEST(DesignerAccessTest)

#include "DesignerAccessTest.moc"
