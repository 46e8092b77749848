/*
 * Checks the card window as it stands right after creation, and the list layout it writes to
 * form.ini. Tests build a CardWindow over a data folder seeded by oneCard, look up child widgets
 * by object name and compare them with what the main form's context translates. The width test
 * opens the window twice with a restart between, so the second opening has to take the width from
 * the file rather than from memory.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include "widgets/DBGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

namespace {

void oneCard(TempDataDir& dir) { addCard(dir, {{"Descrizione", "Chianti"}}); }

}

// What the window shows before anything is done: its translated texts, the
// list's columns and their layout kept in form.ini.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void textsAreTranslatedOnceAtCreation()
    {
        CardWindow w(oneCard);
        TMainForm& main = w.run.main();
        TfrmEnocell& window = w.window();
        QCOMPARE(window.windowTitle(), main.context().traduci("[TITOLO]"));
        // The group box title is padded with one space on both sides, so the bare translation
        // would not match.
        QCOMPARE(w.find<QGroupBox>("GroupBox1")->title(), " " + main.context().traduci("[HINT_DEGU]") + " ");
        QCOMPARE(w.find<QCheckBox>("Editcarta")->text(), main.context().traduci("[CARTA_VINI]"));
        // A button with a key names it in its hint.
        const QString newCard = main.context().traduci("[HINT_NUOVO]") + " ("
                                + QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText) + ")";
        // The key is written with NativeText, so the expected hint follows the platform, for
        // example "(Ctrl+N)" on Linux.
        QCOMPARE(w.find<QToolButton>("btnNew")->toolTip(), newCard);
        QCOMPARE(w.find<QToolButton>("btnNew")->statusTip(), newCard);
        QCOMPARE(w.find<QToolButton>("btnModify")->toolTip(), main.context().traduci("[HINT_MODIFICA]") + " (F2)");
        QCOMPARE(w.find("DBNav")->findChildren<QToolButton*>().first()->toolTip(),
                 main.context().traduci("[HINT_PRIMO]"));
        QCOMPARE(w.find<QPushButton>("btnConferma")->text(), main.context().traduci("[CONFERMA]"));
        auto* tasting = w.find<QPushButton>("BitBtn1");
        QCOMPARE(tasting->text(), main.context().traduci("[SCHEDA]"));
        // This hint is a fixed Italian text and not a token, so it is compared without going
        // through traduci.
        QCOMPARE(tasting->toolTip(), QStringLiteral("Stampa Scheda per degustazione"));
        QCOMPARE(tasting->size(), QSize(75, 77));
        // No token is left anywhere in the window.
        for (QWidget* child : window.findChildren<QWidget*>()) {
            // Reading text and title as properties lets one loop cover buttons, labels and group
            // boxes. A widget without the property gives an invalid QVariant, whose empty string
            // passes.
            for (const QString& text :
                 {child->toolTip(), child->property("text").toString(), child->property("title").toString()})
                QVERIFY2(!text.contains('['), qPrintable(child->objectName() + ": " + text));
        }
        QCOMPARE(window.size(), QSize(641, 461));
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    }

    void theListHasTheCardColumns()
    {
        CardWindow w(oneCard);
        auto* grid = w.find<DBGrid>("schedeGrid");
        // The order matters: the index is the column number, so 22 is "[DEGUSTAZIONE]" and 26
        // "[ANNOTAZIONI]" in the width checks below.
        const QStringList titles{
            "[CODICE]",     "[DESCRIZIONE]",  "[VITIGNO]",         "[ANNO]",        "[GRADI]",          "[PRODUTTORE]",
            "[FORNITORE]",  "[ZONA]",         "[REGIONE]",         "[GRUPPO]",      "[TIPOLOGIA]",      "[CONTENITORE]",
            "[POSIZIONE]",  "[QUANTITA]",     "[PREZZO_ACQUISTO]", "[RICARICO]",    "[PREZZO_VENDITA]", "[BICCHIERE]",
            "[CARTA_VINI]", "[DATA_UCARICO]", "[SCADENZA]",        "[SOTTOSCORTA]", "[DEGUSTAZIONE]",   "[PUNTI1]",
            "[PUNTI2]",     "[PUNTI3]",       "[ANNOTAZIONI]"};
        QCOMPARE(grid->model()->columnCount(), titles.size());
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(grid->model()->headerData(i, Qt::Horizontal).toString(),
                     w.run.main().context().traduci(titles.at(i)));
        QCOMPARE(grid->tableModel()->columns().at(22).field, QStringLiteral("Degustazione"));
        QCOMPARE(grid->columnWidth(22), 304);
        QCOMPARE(grid->columnWidth(26), 304);
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 17);
        QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The Inactive colours apply while another window has the focus, so the selection has to
        // be navy then too.
        QCOMPARE(grid->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0, 0, 128));
        QCOMPARE(grid->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
    }

    void columnWidthsAreKeptWithThePlacement()
    {
        CardWindow w(oneCard);
        w.open([&](TfrmEnocell&) { w.find<DBGrid>("schedeGrid")->setColumnWidth(1, 222); });
        QSettings ini(w.run.dir.file("form.ini"), QSettings::IniFormat);
        QVERIFY(ini.contains("SCHEDA/NormPos"));
        // QSettings reads an unquoted value with commas as a list, whose toString is empty, and a
        // quoted one as a single string. Both forms are accepted; entry 1 is the width of column
        // 1.
        QVERIFY(ini.value("SCHEDA/schedeGrid").toString().split(',').value(1) == "222"
                || ini.value("SCHEDA/schedeGrid").toStringList().value(1) == "222");
        w.run.restart();
        w.open([&](TfrmEnocell&) {
            // A failed QCOMPARE here returns from the lambda only, but the test is still marked as
            // failed.
            QCOMPARE(w.find<DBGrid>("schedeGrid")->columnWidth(1), 222);
            QCOMPARE(w.find<DBGrid>("schedeGrid")->columnWidth(22), 304);
        });
    }
};

ENOCELL_TEST(WindowLayoutTest)
#include "WindowLayoutTest.moc"
