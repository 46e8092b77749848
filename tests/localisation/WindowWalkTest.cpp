/*
 * Builds a dialog and a main window in memory, runs the translation walks over them, and checks
 * both the resulting texts and the sequence of texts handed to the translator. SampleWindow
 * supplies a fresh dialog for each dialog test, kTable supplies the translations, and
 * RecordingTranslator sits between walk and table where order matters. Most texts that must stay
 * untouched have an entry in the table, so an unchanged text shows that the walk passed the
 * component by, not that the lookup failed. The menu test builds its own window and table, because
 * translateMenus is separate from the WindowWalk chain.
 */
#include "TestMain.h"

#include "core/TranslationTable.h"
#include "localisation/WindowWalk.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Translates through a table and records every text it was given, so a test
// sees both the result and the order of the walk.
struct RecordingTranslator {
    // Holds texts exactly as received, including empty ones and those the table does not know, so
    // a component visited without effect still leaves a trace.
    QStringList asked;
    // Borrowed, not owned. It must be set before the function from fn() is called, since the
    // lambda dereferences it without a check.
    const TranslationTable* table = nullptr;
    // The lambda captures this, so the recorder has to stay alive and in place for as long as the
    // returned function may be called.
    Translator fn()
    {
        return [this](const QString& text) {
            asked << text;
            return table->translate(text);
        };
    }
};

// The parent must already have a layout, because the button is added to it unconditionally. The
// flat flag becomes autoRaise, the one property that sets raisedButton apart from the speed
// buttons that the walk translates.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QString& text, bool flat)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(text);
    b->setAutoRaise(flat);
    parent->layout()->addWidget(b);
    return b;
}

// Works for any widget type with a (text, parent) constructor. As with toolButton, the parent
// needs its layout first.
template <typename T>
T* add(QWidget* parent, const char* name, const QString& text)
{
    auto* w = new T(text, parent);
    w->setObjectName(name);
    parent->layout()->addWidget(w);
    return w;
}

// A window with one component of every kind, nested as real windows are: a
// tool bar with speed buttons and a navigator, a group box with a label, a
// grid, and texts that no walk touches.
struct SampleWindow {
    QDialog window;
    // No rows and three columns: only the header texts matter here. The view does not take
    // ownership of a model, so it is kept as a member.
    QStandardItemModel model{0, 3};
    SampleWindow()
    {
        window.setObjectName("frmSample");
        window.setWindowTitle("[FINESTRA]");
        // Constructing a layout with a widget as parent installs it there, so this line has to
        // precede every window.layout() call below.
        new QVBoxLayout(&window);
        auto* toolbar = new QWidget(&window);
        toolbar->setObjectName("Panel1");
        new QHBoxLayout(toolbar);
        window.layout()->addWidget(toolbar);
        toolButton(toolbar, "btnNew", "[HINT_NUOVO]", "", true);
        // Empty hint and empty text: the walk still asks for both, which accounts for two of the
        // empty strings in the recorded order.
        toolButton(toolbar, "btnBare", "", "", true);
        auto* nav = new QWidget(toolbar);
        nav->setObjectName("DBNav");
        new QHBoxLayout(nav);
        toolbar->layout()->addWidget(nav);
        // All four share one object name, so they are told apart by creation order only;
        // navHints() relies on that.
        for (const char* hint : {"[HINT_PRIMO]", "[HINT_INDIETRO]", "[HINT_AVANTI]", "[HINT_ULTIMO]"})
            toolButton(nav, "navButton", hint, "", true);
        toolButton(toolbar, "SpeedButton1", "[HINT_RICALCOLO]", "[RICALCOLA]", true);
        toolButton(toolbar, "raisedButton", "[HINT_RILIEVO]", "[RILIEVO]", false);

        // The blanks around the token are part of the test: the translated title must keep them,
        // giving " Tasting ".
        auto* group = new QGroupBox(" [HINT_DEGU] ", &window);
        group->setObjectName("GroupBox1");
        new QVBoxLayout(group);
        window.layout()->addWidget(group);
        add<QLabel>(group, "Label1", "[CODICE]");
        // Two known tokens in one text. Only the first is replaced, so the result is "Code [ANNO]"
        // although [ANNO] has an entry of its own.
        add<QLabel>(group, "Label2", "[CODICE] [ANNO]");
        add<QLineEdit>(group, "EditCODICE", "[CODICE]");

        add<QCheckBox>(&window, "Editcarta", "[CARTA_VINI]");
        // Same text as Editcarta, so only the name given to checkBox() can explain why one changes
        // and the other does not.
        add<QCheckBox>(&window, "otherCheck", "[CARTA_VINI]");
        add<QRadioButton>(&window, "incarta", "[SOLO_CARTA]");
        auto* bit = add<QPushButton>(&window, "BitBtn1", "[SCHEDA]");
        // Contains a token that the table knows, so this hint would visibly change if the walk
        // translated the hints of bit buttons.
        bit->setToolTip("Stampa Scheda per degustazione [SCHEDA]");
        add<QLabel>(&window, "build_label", "build 11.03.2011");
        // A dialog the window keeps, such as its file dialog: a window of its own.
        auto* owned = new QDialog(&window);
        new QVBoxLayout(owned);
        // Carries the same token as Label1; it would turn into "Code" if the walk crossed into the
        // owned dialog.
        add<QLabel>(owned, "ownedLabel", "[CODICE]");

        // One title with an entry, one without a token, and one whose token is absent from kTable.
        // The last two must come back as they are.
        model.setHorizontalHeaderLabels({"[CODICE]", "Plain title", "[NESSUNO]"});
        auto* grid = new QTableView(&window);
        grid->setObjectName("schedeGrid");
        grid->setModel(&model);
        window.layout()->addWidget(grid);
    }
    // Searches the whole tree below the window and yields null when no child has both this type
    // and this name. The callers dereference the result directly, so names must match those set in
    // the constructor.
    template <typename T>
    T* get(const char* name)
    {
        return window.findChild<T*>(name);
    }
    QStringList navHints()
    {
        QStringList hints;
        for (auto* b : get<QWidget>("DBNav")->findChildren<QToolButton*>())
            hints << b->toolTip();
        return hints;
    }
    // Reads the headers from the model rather than the view, so the translated titles must have
    // been written into the model itself.
    QStringList titles()
    {
        QStringList t;
        for (int c = 0; c < model.columnCount(); ++c)
            t << model.headerData(c, Qt::Horizontal).toString();
        return t;
    }
};

// [NESSUNO] has no entry, which makes it the case of an unknown token.
const TranslationTable kTable({
    "[FINESTRA]=Window",
    "[HINT_NUOVO]=New card",
    "[HINT_PRIMO]=First",
    "[HINT_INDIETRO]=Prior",
    "[HINT_AVANTI]=Next",
    "[HINT_ULTIMO]=Last",
    "[HINT_RICALCOLO]=Recompute price",
    "[RICALCOLA]=Recompute",
    "[HINT_RILIEVO]=Raised",
    "[RILIEVO]=Raised",
    "[HINT_DEGU]=Tasting",
    "[CODICE]=Code",
    "[ANNO]=Vintage",
    "[CARTA_VINI]=Wine list",
    "[SOLO_CARTA]=Wine list only",
    "[SCHEDA]=Tasting card",
});
}

class WindowWalkTest : public QObject {
    Q_OBJECT
private slots:
    // The wine-card window's list: every kind it names is translated, in the
    // order stated, and everything else is left as designed.
    void fullWalkTranslatesWhatItNamesInOrder()
    {
        SampleWindow s;
        RecordingTranslator rec{{}, &kTable};
        // The named steps run in the order they are chained. The flags in components() only select
        // kinds; their order in the expression does not set the order of the walk.
        WindowWalk(&s.window, rec.fn())
            .caption()
            .groupBox("GroupBox1")
            .checkBox("Editcarta")
            .navigatorHints("DBNav")
            .gridTitles("schedeGrid")
            .components(WindowWalk::Labels | WindowWalk::BitButtons | WindowWalk::SpeedButtons);

        QCOMPARE(s.window.windowTitle(), QString("Window"));
        QCOMPARE(s.get<QGroupBox>("GroupBox1")->title(), QString(" Tasting "));
        QCOMPARE(s.get<QCheckBox>("Editcarta")->text(), QString("Wine list"));
        QCOMPARE(s.navHints(), (QStringList{"First", "Prior", "Next", "Last"}));
        QCOMPARE(s.titles(), (QStringList{"Code", "Plain title", "[NESSUNO]"}));
        QCOMPARE(s.get<QLabel>("Label1")->text(), QString("Code"));
        QCOMPARE(s.get<QLabel>("Label2")->text(), QString("Code [ANNO]"));
        QCOMPARE(s.get<QToolButton>("btnNew")->toolTip(), QString("New card"));
        QCOMPARE(s.get<QToolButton>("SpeedButton1")->toolTip(), QString("Recompute price"));
        QCOMPARE(s.get<QToolButton>("SpeedButton1")->text(), QString("Recompute"));
        QCOMPARE(s.get<QPushButton>("BitBtn1")->text(), QString("Tasting card"));

        // Left as designed: a bit button's hint, a check box and a radio button
        // not named, a tool button that is not flat, an edit, a fixed label.
        QCOMPARE(s.get<QPushButton>("BitBtn1")->toolTip(), QString("Stampa Scheda per degustazione [SCHEDA]"));
        QCOMPARE(s.get<QCheckBox>("otherCheck")->text(), QString("[CARTA_VINI]"));
        QCOMPARE(s.get<QRadioButton>("incarta")->text(), QString("[SOLO_CARTA]"));
        QCOMPARE(s.get<QToolButton>("raisedButton")->toolTip(), QString("[HINT_RILIEVO]"));
        QCOMPARE(s.get<QToolButton>("raisedButton")->text(), QString("[RILIEVO]"));
        QCOMPARE(s.get<QLineEdit>("EditCODICE")->text(), QString("[CODICE]"));
        QCOMPARE(s.get<QLabel>("build_label")->text(), QString("build 11.03.2011"));
        QCOMPARE(s.get<QToolButton>("btnBare")->text(), QString(""));
        QCOMPARE(s.get<QLabel>("ownedLabel")->text(), QString("[CODICE]"));

        // The order of the walk; the navigator's buttons are not walked again
        // as speed buttons, and a bare speed button passes through unchanged.
        QCOMPARE(rec.asked, (QStringList{"[FINESTRA]",
                                         " [HINT_DEGU] ",
                                         "[CARTA_VINI]",
                                         "[HINT_PRIMO]",
                                         "[HINT_INDIETRO]",
                                         "[HINT_AVANTI]",
                                         "[HINT_ULTIMO]",
                                         "[CODICE]",
                                         "Plain title",
                                         "[NESSUNO]",
                                         "[HINT_NUOVO]",
                                         "",
                                         "",
                                         "",
                                         "[HINT_RICALCOLO]",
                                         "[RICALCOLA]",
                                         "[CODICE]",
                                         "[CODICE] [ANNO]",
                                         "[SCHEDA]",
                                         "build 11.03.2011"}));
    }

    void componentKindsAreSelectedOneByOne_data()
    {
        // The flag travels through the data table as a plain int and is cast back to
        // WindowWalk::Kinds in the test.
        QTest::addColumn<int>("kinds");
        QTest::addColumn<QStringList>("expected"); // label, radio, bit button, speed button text
        // In each row exactly one of the four texts is translated, at the position belonging to
        // the selected kind.
        QTest::newRow("labels") << int(WindowWalk::Labels)
                                << QStringList{"Code", "[SOLO_CARTA]", "[SCHEDA]", "[RICALCOLA]"};
        QTest::newRow("radio buttons") << int(WindowWalk::RadioButtons)
                                       << QStringList{"[CODICE]", "Wine list only", "[SCHEDA]", "[RICALCOLA]"};
        QTest::newRow("bit buttons") << int(WindowWalk::BitButtons)
                                     << QStringList{"[CODICE]", "[SOLO_CARTA]", "Tasting card", "[RICALCOLA]"};
        QTest::newRow("speed buttons") << int(WindowWalk::SpeedButtons)
                                       << QStringList{"[CODICE]", "[SOLO_CARTA]", "[SCHEDA]", "Recompute"};
    }
    void componentKindsAreSelectedOneByOne()
    {
        QFETCH(int, kinds);
        QFETCH(QStringList, expected);
        SampleWindow s;
        // The walk takes a table directly here; no recorder is needed because only the results are
        // compared.
        WindowWalk(&s.window, kTable).components(WindowWalk::Kinds(kinds));
        QCOMPARE((QStringList{s.get<QLabel>("Label1")->text(), s.get<QRadioButton>("incarta")->text(),
                              s.get<QPushButton>("BitBtn1")->text(), s.get<QToolButton>("SpeedButton1")->text()}),
                 expected);
        // Caption, group title, check box and grid titles have steps of their own, so selecting
        // any of these four kinds must leave them alone.
        QCOMPARE(s.window.windowTitle(), QString("[FINESTRA]"));
        QCOMPARE(s.get<QGroupBox>("GroupBox1")->title(), QString(" [HINT_DEGU] "));
        QCOMPARE(s.get<QCheckBox>("Editcarta")->text(), QString("[CARTA_VINI]"));
        QCOMPARE(s.titles().first(), QString("[CODICE]"));
    }

    // Named steps that address a single component: the splash labels, the
    // maintenance window's purge button (its caption, not its hint).
    void namedStepsTouchOnlyTheirComponent()
    {
        SampleWindow s;
        WindowWalk(&s.window, kTable).label("Label1").speedButtonCaption("SpeedButton1");
        QCOMPARE(s.get<QLabel>("Label1")->text(), QString("Code"));
        QCOMPARE(s.get<QLabel>("Label2")->text(), QString("[CODICE] [ANNO]"));
        QCOMPARE(s.get<QToolButton>("SpeedButton1")->text(), QString("Recompute"));
        // The hint has an entry in kTable, so its unchanged text shows that the caption step does
        // not touch hints.
        QCOMPARE(s.get<QToolButton>("SpeedButton1")->toolTip(), QString("[HINT_RICALCOLO]"));
    }

    void missingComponentIsReportedAndTheWalkGoesOn()
    {
        SampleWindow s;
        // Must be registered before the walk runs. Qt Test also fails the test if the announced
        // message never arrives, so this line checks the warning and its wording, including the
        // window's object name.
        QTest::ignoreMessage(QtWarningMsg, "WindowWalk: frmSample has no group box named GroupBox9");
        // The failing step comes first, so the translated caption proves that the chain continued
        // past it.
        WindowWalk(&s.window, kTable).groupBox("GroupBox9").caption();
        QCOMPARE(s.window.windowTitle(), QString("Window"));
    }

    void menusAreTranslatedOnceEach()
    {
        QMainWindow main;
        auto* bar = main.menuBar();
        // An entry placed directly on the bar, with no menu beneath it.
        QAction* cards = bar->addAction("[MENU_SCHEDE]");
        QMenu* prints = bar->addMenu("[MENU_STAMPE]");
        QMenu* help = bar->addMenu("[MENU_AIUTO]");
        QAction* manual = help->addAction("[AIUTO_MANUALE]");
        QAction* separator = help->addSeparator();
        // The mnemonic ampersand sits inside the token. The translator receives "[&SOTTO]" as
        // written, yet the table's [SOTTO] entry matches it.
        QMenu* nested = help->addMenu("[&SOTTO]");
        QAction* deep = nested->addAction("[PROFONDO]");
        // Entries built at run time from the print catalogue, one left as stored.
        QAction* inventory = prints->addAction("[STAMPA_INVENTARIO]");
        QAction* plain = prints->addAction("Inventario");
        // A pop-up menu the window owns outside its menu bar.
        auto* popup = new QMenu(&main);
        QAction* popupEntry = popup->addAction("[POPUP]");
        // A window that the main window owns translates its own menus.
        auto* other = new QDialog(&main);
        auto* otherMenu = new QMenu(other);
        // Same text as the pop-up's entry, for which the table has a translation; only the owning
        // window differs.
        QAction* otherEntry = otherMenu->addAction("[POPUP]");

        const TranslationTable table({"[MENU_SCHEDE]=&Wine cards", "[MENU_STAMPE]=&Print", "[MENU_AIUTO]=&Help",
                                      "[AIUTO_MANUALE]=User &manual", "[SOTTO]=Sub", "[PROFONDO]=Deep",
                                      "[STAMPA_INVENTARIO]=Inventory list", "[POPUP]=Pop"});
        RecordingTranslator rec{{}, &table};
        translateMenus(&main, rec.fn());

        QCOMPARE(cards->text(), QString("&Wine cards"));
        QCOMPARE(prints->title(), QString("&Print"));
        QCOMPARE(help->title(), QString("&Help"));
        QCOMPARE(manual->text(), QString("User &manual"));
        QVERIFY(separator->text().isEmpty());
        QCOMPARE(nested->title(), QString("Sub"));
        QCOMPARE(deep->text(), QString("Deep"));
        QCOMPARE(inventory->text(), QString("Inventory list"));
        QCOMPARE(plain->text(), QString("Inventario"));
        QCOMPARE(popupEntry->text(), QString("Pop"));
        QCOMPARE(otherEntry->text(), QString("[POPUP]"));
        // Each menu's title comes before its entries, and a nested menu is finished before the
        // walk moves on. The empty string is the pop-up's own missing title, not the separator,
        // which is never asked about. A menu reached twice would leave the final texts looking
        // right, so only this list reveals it.
        QCOMPARE(rec.asked, (QStringList{"[MENU_SCHEDE]", "[MENU_STAMPE]", "[STAMPA_INVENTARIO]", "Inventario",
                                         "[MENU_AIUTO]", "[AIUTO_MANUALE]", "[&SOTTO]", "[PROFONDO]", "", "[POPUP]"}));
    }
};

ENOCELL_TEST(WindowWalkTest)
#include "WindowWalkTest.moc"
