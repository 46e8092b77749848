/*
 * Searches for two of three cards, steps to the second and clicks the tasting-card button, then
 * looks through the lines of the previewed report. The card wanted is neither the first one found
 * nor the first one stored, so printing either of those by mistake fails the test.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include "report_ui/PreviewWindow.h"

// The tasting-card button of the card page, clicked while the card window
// shows the result of a search: it prints the card on screen.
class TastingCardButtonTest : public QObject {
    Q_OBJECT
private slots:
    void printsTheCardOnScreen()
    {
        CardWindow w([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barbera d'Alba"}, {"Produttore", "Vietti"}});
            addCard(dir, {{"Descrizione", "Barbera d'Asti"}, {"Produttore", "Braida"}});
            addCard(dir, {{"Descrizione", "Dolcetto d'Alba"}, {"Produttore", "Mascarello"}});
        });
        QStringList printed;
        w.open([&](TfrmEnocell&) {
            w.type("ricerca", "barbera");
            QTest::keyClick(w.find("ricerca"), Qt::Key_Return);
            w.click("Next"); // the second of the two found
            // Queued before the click because the preview is modal: the click does not return
            // until the dialog is closed, which the script does with reject.
            w.run.modal.scripts << [&](QDialog& dialog) {
                auto& preview = static_cast<report::PreviewWindow&>(dialog);
                // Split into lines because the checks below compare whole lines, not parts of
                // them.
                for (const auto& page : preview.report().pages)
                    printed += page.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                dialog.reject();
            };
            w.click("BitBtn1");
        });
        QVERIFY2(w.run.box.shown.isEmpty(), qPrintable(w.run.box.texts().join('\n')));
        QVERIFY2(printed.contains("Barbera d'Asti") && printed.contains("Braida"), qPrintable(printed.join(" | ")));
        for (const char* other : {"Barbera d'Alba", "Vietti", "Dolcetto d'Alba"})
            QVERIFY2(!printed.contains(QLatin1String(other)), other);
    }
};

ENOCELL_TEST(TastingCardButtonTest)
#include "TastingCardButtonTest.moc"
