/*
 * Opens the program's windows in each language and measures their texts against the room the
 * controls give them. The test fills a cellar with one card of long values, starts the program,
 * and hands one window after another to a local `walk`, which shows it, runs clippedTexts() and
 * mnemonicClashes() over it and hides it again. Both return readable fault lines, which are
 * collected and judged once at the end. Only what is visible within a window is examined, so pages
 * and lists must be set up before the walk.
 */
#include "RunningProgram.h"
#include "TestMain.h"

#include "cards/CsvImportForm.h"
#include "cards/EnocellForm.h"
#include "cards/PictureButton.h"
#include "context/CellarContext.h"
#include "info/InfoForm.h"
#include "info/SplashForm.h"
#include "localisation/WindowWalk.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "movements/JournalForm.h"
#include "printing/ReportSetup.h"
#include "printing/SelezioneForm.h"
#include "printout/TemplateWalk.h"
#include "report/Report.h"
#include "report_ui/DesignerWindow.h"
#include "report_ui/PreviewWindow.h"
#include "shell/StartStep.h"
#include "statistics/StatisticheForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QToolButton>

namespace {

// Gives the text as it appears on screen. Doubled ampersands are parked as a control character
// first, or removing the single ones would take them too: "A&&B &C" becomes "A&B C".
QString plain(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Measured in the widget's own font and without the Alt marks, which take no room on screen.
int advance(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(plain(text)); }

// Names a control for a fault line, for example SplashForm.Label1.
QString where(const QWidget* w) { return w->window()->objectName() + QLatin1Char('.') + w->objectName(); }

// Every text of a window that does not fit the room its control gives it.
QStringList clippedTexts(QWidget* window)
{
    // Each kind of control is measured by its own rule in a chain of casts, where the first match
    // decides. Sizes are those of the moment, so the window must have been shown and laid out
    // before. A control of a kind not listed is passed over.
    QStringList faults;
    auto fault = [&](const QWidget* w, const QString& text, int need, int room) {
        faults << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(where(w), text).arg(need).arg(room);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Also leaves out the pages of a stacked widget that are not in front; the caller has to
        // turn the pages and walk again to cover them.
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Rich text is skipped because its markup would be measured as if it were shown.
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            const QRect room = label->contentsRect();
            // A wrapped label can grow only downwards, so here the two numbers of the fault are
            // heights; in the other branches they are widths.
            if (label->wordWrap()) {
                if (label->heightForWidth(room.width()) > room.height())
                    fault(label, label->text(), label->heightForWidth(room.width()), room.height());
            } else {
                // Line breaks in the text are kept on screen, so the widest single line decides
                // and each line is measured alone.
                for (const QString& line : label->text().split(QLatin1Char('\n')))
                    if (advance(label, line) > room.width())
                        fault(label, line, advance(label, line), room.width());
            }
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            // A picture above its caption: the caption has the whole width.
            const bool pictureAbove = qobject_cast<PictureButton*>(button);
            // The button's own initStyleOption() is protected, so the option is filled by hand
            // with what the style needs to work out the contents area.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // An icon beside the caption takes its width and 4 px of distance from the caption's
            // room: with a 16 px icon, a text of 60 px needs 80.
            const int icon = button->icon().isNull() || pictureAbove ? 0 : button->iconSize().width() + 4;
            const int need = advance(button, button->text()) + icon;
            if (need > room.width())
                fault(button, button->text(), need, room.width());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            // The style knows how much the box or the round mark takes away, and it differs for
            // the two kinds, hence the separate elements.
            const auto element = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents
                                                             : QStyle::SE_RadioButtonContents;
            const QRect room = box->style()->subElementRect(element, &option, box);
            if (advance(box, box->text()) > room.width())
                fault(box, box->text(), advance(box, box->text()), room.width());
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            // The size hint already counts text, icon and the style's margins, so the whole button
            // is compared and not the text alone.
            if (tool->sizeHint().width() > tool->width())
                fault(tool, tool->text(), tool->sizeHint().width(), tool->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // 8 px are added to the title for the frame beside it.
            const int need = advance(group, group->title()) + 8;
            if (!group->title().isEmpty() && need > group->width())
                fault(group, group->title(), need, group->width());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                              QStyle::SC_ComboBoxEditField, combo);
            // Each entry is measured, not just the chosen one, since the user may pick any. The
            // edit field's rectangle leaves out the arrow.
            for (int i = 0; i < combo->count(); ++i)
                if (advance(combo, combo->itemText(i)) > room.width())
                    fault(combo, combo->itemText(i), advance(combo, combo->itemText(i)), room.width());
        } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
            // A set date with two digits for day and month, so the result does not depend on the
            // day the test runs. It is written in the control's own language and format.
            const QString text = date->locale().toString(QDate(2026, 12, 28), date->displayFormat());
            const int need = advance(date, text) + 6;
            // The room for the drop-down or step buttons is taken as the width of a scroll bar,
            // and 4 px go to the frame.
            const int room = date->width() - date->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;
            if (need > room)
                fault(date, text, need, room);
        } else if (auto* view = qobject_cast<QTableView*>(w)) {
            const QHeaderView* header = view->horizontalHeader();
            const QAbstractItemModel* model = view->model();
            if (!model || header->isHidden())
                continue;
            // The index is that of the model's column, and the header is asked by the same index,
            // so a column that was moved is still compared with its own title.
            for (int c = 0; c < model->columnCount(); ++c) {
                if (header->isSectionHidden(c))
                    continue;
                // 8 px of the column go to the margins on both sides of the text, for title and
                // entries alike.
                const int room = header->sectionSize(c) - 8;
                const QString title = model->headerData(c, Qt::Horizontal).toString();
                // The sort arrow takes its room beside the title wherever it may show.
                const int arrow = header->isSortIndicatorShown()
                                      ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header)
                                            + header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
                                      : 0;
                // The title is measured in the header's font, the entries below in that of the
                // table.
                const int need = header->fontMetrics().horizontalAdvance(title) + arrow;
                if (need > room)
                    fault(view, QStringLiteral("column title ") + title, need, room);
                // At most 50 rows are read, which bounds the work on a long list.
                for (int r = 0; r < std::min(model->rowCount(), 50); ++r) {
                    const QString cell = model->data(model->index(r, c)).toString();
                    // An entry of several lines is left out, because its width as a single run
                    // would mean nothing.
                    if (cell.contains(QLatin1Char('\n')))
                        continue;
                    if (view->fontMetrics().horizontalAdvance(cell) > room)
                        fault(view, QStringLiteral("column %1 entry %2").arg(title, cell),
                              view->fontMetrics().horizontalAdvance(cell), room);
                }
            }
        }
    }
    return faults;
}

// The letter after the single "&" of a text, lower case; none without one.
QChar mnemonic(const QString& text)
{
    // "&File" gives f. In "R&&D &x" the pair is jumped over and x is found. The loop ends one
    // short of the last letter, so a lone "&" at the end counts as none.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i; // "&&" is an ampersand shown
    }
    return {};
}

// Two controls of one window, or two entries of one menu, that answer the
// same Alt+letter: the second can never be reached by it.
QStringList mnemonicClashes(QWidget* window)
{
    // Letters are compared within one scope at a time: the window's controls together with its
    // menu bar, then each menu by itself. The same letter in two menus is therefore no clash.
    QStringList faults;
    auto check = [&](const QString& scope, const QList<std::pair<QString, QString>>& texts) {
        QHash<QChar, QString> seen;
        for (const auto& [name, text] : texts) {
            const QChar letter = mnemonic(text);
            if (letter.isNull())
                continue;
            // The first text keeps the letter, so a third one with the same letter is again
            // reported against the first.
            if (seen.contains(letter))
                faults << QStringLiteral("%1: \"%2\" and \"%3\" both take Alt+%4")
                              .arg(scope, seen.value(letter), text, QString(letter));
            else
                seen.insert(letter, text);
        }
    };
    QList<std::pair<QString, QString>> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A child that is a window of its own, such as a menu, is found by findChildren too, but
        // its letters do not compete with those of this window.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        // A label answers Alt+letter only through its buddy, and a group box only when it can be
        // checked; the others may show a mark without taking the key.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            controls.append({where(w), label->text()});
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            controls.append({where(w), button->text()});
        else if (auto* group = qobject_cast<QGroupBox*>(w); group && group->isCheckable())
            controls.append({where(w), group->title()});
    }
    // The menu bar's entries answer to Alt+letter in the same window, so they join the controls'
    // list. A main window is asked for its bar directly; in other windows it is searched for among
    // the children.
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuBar())
        for (QAction* entry : main->menuBar()->actions())
            controls.append({entry->objectName(), entry->text()});
    else if (QMenuBar* bar = window->findChild<QMenuBar*>())
        for (QAction* entry : bar->actions())
            controls.append({entry->objectName(), entry->text()});
    check(window->objectName(), controls);
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        QList<std::pair<QString, QString>> entries;
        // Hidden entries and separators cannot be chosen by a letter and would only raise false
        // clashes.
        for (QAction* entry : menu->actions())
            if (entry->isVisible() && !entry->isSeparator())
                entries.append({entry->objectName(), entry->text()});
        check(window->objectName() + QLatin1Char('/') + menu->title(), entries);
    }
    return faults;
}

// A cellar whose cards fill every column with what a cellar really holds.
void longestCards(TempDataDir& dir)
{
    // One card is enough, since the widths depend on its longest values and not on the number of
    // rows. The figures agree with each other: 1234.5 times 2.5 is the selling price 3086.25.
    addCard(dir, {{"Codice", "VR-0001"},
                  {"Descrizione", "Amarone della Valpolicella Classico"},
                  {"Composizione", "Corvina, Rondinella"},
                  {"Anno", "2015"},
                  {"Gradi", "15.5"},
                  {"Produttore", "Allegrini"},
                  {"Fornitore", "Enoteca"},
                  {"Zona", "Valpolicella"},
                  {"Regione", "Veneto"},
                  {"Gruppo", "Rossi"},
                  {"Tipologia", "Fermo"},
                  {"Capacita", "0,75 l"},
                  {"Collocazione", "A-12"},
                  {"Quantita", 1234},
                  {"Prezzo_Acq", 1234.5},
                  {"Ricarico", 2.5},
                  {"Prezzo_Ven", 3086.25},
                  {"Prezzo_Bic", 12.5},
                  {"Incarta", 1},
                  {"Ultimo_carico", "2026-08-22"},
                  {"Scadenza", "2026-08-22"},
                  {"Scorta", 100},
                  {"Punti1", 9},
                  {"Punti2", 9},
                  {"Punti3", 10}});
}

void inLanguage(TempDataDir& dir, const char* file)
{
    // Runs on the data directory handed over by RunningProgram. The old language.ini is removed
    // first because QFile::copy would not replace it.
    longestCards(dir);
    QFile::remove(dir.file("language.ini"));
    QFile::copy(dir.file(QLatin1String(file)), dir.file("language.ini"));
}

}

// Every window in every shipped language, at its design size: no label,
// button, list entry or column title is wider than its control, and no two
// controls of a window or entries of a menu share an Alt+letter.
class WindowTextTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextFitsItsControl_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "english.lng";
        QTest::newRow("Italian") << "italiano.lng";
    }
    void everyTextFitsItsControl()
    {
        QFETCH(QString, language);
        // Kept in a variable declared before `run`, since the callback passes on a pointer into
        // these bytes.
        const QByteArray file = language.toUtf8();
        RunningProgram run([&](TempDataDir& dir) { inLanguage(dir, file.constData()); });
        const Program& p = *run.program;
        QStringList faults;
        // Showing and then handling the pending events lets the layouts settle, without which
        // stale sizes would be measured. A window the program has not made is skipped. Faults are
        // only added up here, so one bad window does not hide those after it.
        auto walk = [&](QWidget* window) {
            if (!window)
                return;
            window->show();
            QCoreApplication::processEvents();
            faults += clippedTexts(window);
            faults += mnemonicClashes(window);
            window->hide();
        };
        walk(p.MainForm);
        walk(p.frmEnocell);
        auto* cardPages = p.frmEnocell->findChild<QStackedWidget*>("Notebook1");
        // The card window is walked twice, once for each page, because only the page in front
        // counts as visible. The first page is brought back afterwards.
        cardPages->setCurrentIndex(1); // the list of every card
        walk(p.frmEnocell);
        cardPages->setCurrentIndex(0);
        walk(p.frmInOut);
        // As wide as it opens on a screen that has the room; on a narrower
        // one its titles end in an ellipsis, as the journal's own test shows.
        p.frmGiornale->resize(1400, p.frmGiornale->height());
        walk(p.frmGiornale);
        walk(p.frmStatistiche);
        walk(p.ManutenzioneForm);
        walk(p.frmInfo);
        for (const QString page : {"ENOCELL", "GIORNALE"}) {
            p.SelezioneForm->setActivePage(page);
            // The sort orders as a print run fills them.
            p.SelezioneForm->selOrder->clear();
            for (const char* order : {"[ORD_DESCRIZIONE]", "[ORD_REGIONE]", "[ORD_COLLOCAZIONE]", "[ORD_PREZZO]"})
                p.SelezioneForm->selOrder->addItem(run.main().context().traduci(QLatin1String(order)));
            walk(p.SelezioneForm);
        }
        // The splash as the start shows it, with each step it names.
        for (StartStep step : {StartStep::Checking, StartStep::BackingUp, StartStep::Compacting, StartStep::Opening}) {
            // A fresh splash for each step, made outside the program's start, so its labels have
            // to be translated here. build_label is left as designed, because the start does not
            // translate it either.
            TSplashForm splash;
            WindowWalk(&splash, run.main().context().translationTable())
                .label("Label1")
                .label("Label2")
                .label("Label4");
            // The step's text goes in before the walk, so each of the four is measured in the same
            // label.
            splash.showStep(run.main().context().traduci(startStepToken(step)));
            walk(&splash);
        }
        // The CSV import over a cellar program's export, its fields proposed.
        {
            const QString csv = run.dir.file("export.csv");
            QFile out(csv);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // A header and one record, with columns a foreign program might export; the last is 6
            // bottles times 38.5, which is 231. The file is closed before the import reads it, so
            // the bytes are on disk.
            out.write("Code,Wine,Country,Vintage,Bottles,Price,Value\nA1,Barolo,Italia,2016,6,38.5,231\n");
            out.close();
            const auto translate = [&](const QString& text) { return run.main().context().traduci(text); };
            TfrmImportCsv importWindow(run.program->context().database(), translate, {}, nullptr);
            importWindow.load(csv);
            walk(&importWindow);
        }
        // The report engine's windows, in the language of the program.
        setUpReport(run.program->context());
        report::ReportComponent& component = run.main().context().reportComponent();
        component.loadFromFile("inventario.frf");
        // The template is translated before prepare() builds the pages, so that the preview shows
        // the translated texts.
        translateTemplate(component, [&](const QString& text) { return run.main().context().traduci(text); });
        {
            // The blocks close the preview before the designer opens on the same component.
            report::PreviewWindow preview(component.prepare(), component.uiTranslator());
            walk(&preview);
        }
        {
            report::DesignerWindow designer(component);
            walk(&designer);
        }
        // The single verdict for the language: the message lists all faults found, one to a line,
        // with control, text and pixels.
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    }
};

ENOCELL_TEST(WindowTextTest)
#include "WindowTextTest.moc"
