/*
 * Checks the print-selection window: its layout and texts, the order of its focus chain, and what
 * Enter, Escape and typed text do in it. Each test starts a RunningProgram of its own and works on
 * that program's SelezioneForm. The key tests put a script in place first and then call
 * Modal::run, so the script acts on the open window and the dialog result is compared after it has
 * closed. What a script sees of the window while it is open goes out through a captured bool,
 * because the check outside comes too late to tell when the window closed.
 */
#include "PrintTesting.h"
#include "TestMain.h"

#include "widgets/DateEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The named widgets of the window in the order of its focus chain, from BitBtn1.
QStringList focusOrder(TSelezioneForm& w)
{
    // The focus chain holds every widget of the window, containers and inner line edits included,
    // so only these names are picked out of it.
    static const QStringList names{"BitBtn1",      "BitBtn2",   "incarta",       "noincarta",
                                   "selOrder",     "selGruppo", "selproduttore", "selfornitore",
                                   "seltipologia", "dadata",    "adata"};
    QStringList order;
    QWidget* at = w.confirmButton;
    // The chain is a ring. The test stands at the end of the loop because the walk starts on the
    // very widget that ends it.
    do {
        if (names.contains(at->objectName()) && !order.contains(at->objectName()))
            order << at->objectName();
        // nextInFocusChain() also passes through widgets on a page that is not showing, so the
        // dates are found while ENOCELL is the active page.
        at = at->nextInFocusChain();
    } while (at != w.confirmButton);
    return order;
}

}

// The print-selection window as the user meets it.
class SelectionWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutAndTexts()
    {
        RunningProgram running;
        TSelezioneForm& w = *running.program->SelezioneForm;
        QCOMPARE(w.windowTitle(), QStringLiteral("Print selection"));
        QCOMPARE(w.size(), QSize(277, 243));
        // Qt drops the default title bar buttons only when CustomizeWindowHint is set, so the
        // missing close button and this flag are checked together.
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(w.windowFlags() & Qt::CustomizeWindowHint);
        QCOMPARE(w.reportPages->size(), QSize(269, 173));
        QCOMPARE(w.reportPages->count(), 2);
        QCOMPARE(w.reportPages->widget(0)->objectName(), QStringLiteral("ENOCELL"));
        QCOMPARE(w.reportPages->widget(1)->objectName(), QStringLiteral("GIORNALE"));
        QCOMPARE(w.activePage(), QStringLiteral("ENOCELL"));
        const QList<std::pair<const char*, const char*>> texts{
            {"Label1", "Group"},     {"Label2", "Producer"}, {"Label3", "Supplier"}, {"Label4", "Type"},
            {"Label5", "From date"}, {"Label6", "To date"},  {"Label7", "Sort by"}};
        for (const auto& [name, text] : texts)
            QCOMPARE(w.findChild<QLabel*>(name)->text(), QString::fromLatin1(text));
        QCOMPARE(w.incarta->text(), QStringLiteral("Wine list only"));
        QCOMPARE(w.noincarta->text(), QStringLiteral("All wines"));
        QVERIFY(w.noincarta->isChecked() && !w.incarta->isChecked());
        QCOMPARE(w.confirmButton->text(), QStringLiteral("Confirm"));
        QCOMPARE(w.cancelButton->text(), QStringLiteral("Cancel"));
        QVERIFY(w.confirmButton->isDefault());
        for (QComboBox* list : {w.selGruppo, w.selproduttore, w.selfornitore, w.seltipologia, w.selOrder})
            QVERIFY2(list->isEditable(), qPrintable(list->objectName()));
        QVERIFY(w.dadata->isEmpty() && w.adata->isEmpty());
        // The expected order runs from the buttons through the card controls to the two dates,
        // which shows one chain across both pages.
        QCOMPARE(focusOrder(w), (QStringList{"BitBtn1", "BitBtn2", "incarta", "noincarta", "selOrder", "selGruppo",
                                             "selproduttore", "selfornitore", "seltipologia", "dadata", "adata"}));
    }

    void enterConfirmsAndEscapeCancels_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        // The enum values are cast because the columns are declared int, and QTest wants a row's
        // data in exactly the type of its column.
        QTest::newRow("Enter") << "BitBtn1" << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Enter in a narrowing list") << "selGruppo" << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("keypad Enter in a date") << "dadata" << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("Escape") << "BitBtn1" << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::newRow("Escape in a narrowing list") << "selfornitore" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void enterConfirmsAndEscapeCancels()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, result);
        RunningProgram running;
        TSelezioneForm& w = *running.program->SelezioneForm;
        bool closedByKey = false;
        running.modal.scripts = {[&](QDialog&) {
            // A widget on a hidden page cannot take the focus, so the page holding the control is
            // brought up first: dadata needs GIORNALE, the other rows use ENOCELL.
            w.setActivePage(focus == QLatin1String("dadata") ? "GIORNALE" : "ENOCELL");
            QWidget* target = w.findChild<QWidget*>(focus);
            target->setFocus();
            QWidget* receiver = target;
            // In an editable combo box the typing happens in its inner line edit, so the key
            // starts there and has to travel up to the dialog.
            if (auto* list = qobject_cast<QComboBox*>(target))
                receiver = list->lineEdit();
            QTest::keyClick(receiver, Qt::Key(key));
            // Read straight after the key, while the script still runs, so that nothing but this
            // key can account for the closing.
            closedByKey = !w.isVisible();
        }};
        QCOMPARE(Modal::run(w), result);
        QVERIFY(closedByKey);
    }

    // A list opened holding one of its entries, the focus in it: one Enter
    // confirms; a typed text differing from an entry by case alone stays as typed.
    void oneEnterConfirmsWhatTheListShows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // An empty text means that nothing is typed: Enter alone must keep the Rossi the list
        // opened with.
        QTest::newRow("as it opened") << QString() << "Rossi";
        QTest::newRow("typed in lower case") << "rossi"
                                             << "rossi";
        QTest::newRow("typed in capitals") << "ROSSI"
                                           << "ROSSI";
        // Only Rossi begins with "Ross", as Rosati parts from it at the fourth letter, so the
        // completion adds the final i.
        QTest::newRow("the start of an entry, completed") << "Ross"
                                                          << "Rossi";
    }
    void oneEnterConfirmsWhatTheListShows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        RunningProgram running;
        TSelezioneForm& w = *running.program->SelezioneForm;
        bool closedByOneEnter = false;
        running.modal.scripts = {[&](QDialog&) {
            w.selGruppo->addItems({"Bianchi", "Rosati", "Rossi"});
            // Sets the shown text only. The typing below then has the list complete it, which
            // leaves the completer in the state of an earlier use.
            w.selGruppo->setEditText("Rossi");
            // Once completed by the list, as when the window was last used.
            w.selGruppo->setFocus(Qt::TabFocusReason);
            // The whole text was selected by the tab focus, so these letters replace it instead of
            // being added to it.
            QTest::keyClicks(QApplication::focusWidget(), "Ross");
            QCOMPARE(w.selGruppo->currentText(), QStringLiteral("Rossi"));
            // The focus has to leave the list first, otherwise the next setFocus would change
            // nothing and the text would not be selected again.
            w.cancelButton->setFocus();
            w.selGruppo->setFocus(Qt::TabFocusReason); // as the window gives it on opening
            QVERIFY(w.selGruppo->lineEdit()->hasSelectedText());
            // Keys go where the window sends them: to the list, which hands them on to its text.
            if (!typed.isEmpty())
                QTest::keyClicks(QApplication::focusWidget(), typed);
            // A single key press: if the list used it up to accept its completion, the window
            // would stay open and closedByOneEnter would be false.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            closedByOneEnter = !w.isVisible();
        }};
        QCOMPARE(Modal::run(w), int(QDialog::Accepted));
        QVERIFY(closedByOneEnter);
        QCOMPARE(w.selGruppo->currentText(), kept);
        // The selection handed to the printout must carry the same text as the list shows, with
        // its case untouched.
        QCOMPARE(w.cardSelection().gruppo, kept);
    }

    // An editable combo box by default adds a typed text to its entries on Enter. Here the text
    // must stay in the edit while the list of entries does not gain it.
    void aTypedTextStaysATextNotAnEntry()
    {
        RunningProgram running;
        TSelezioneForm& w = *running.program->SelezioneForm;
        running.modal.scripts = {[&](QDialog&) {
            w.selGruppo->setFocus();
            QTest::keyClicks(w.selGruppo->lineEdit(), "Rosati");
            QTest::keyClick(w.selGruppo->lineEdit(), Qt::Key_Return);
        }};
        QCOMPARE(Modal::run(w), int(QDialog::Accepted));
        QCOMPARE(w.selGruppo->currentText(), QStringLiteral("Rosati"));
        // findText gives -1 when no entry matches, so Rosati was accepted as the text without
        // becoming an entry.
        QCOMPARE(w.selGruppo->findText("Rosati"), -1);
    }
};

ENOCELL_TEST(SelectionWindowTest)

#include "SelectionWindowTest.moc"
