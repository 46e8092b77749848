/*
 * Drives the report designer's window the way a user would, with mouse, keys, actions and panel
 * fields, and checks the document behind it, its undo stack and the text it would save. Each test
 * makes its own Seams, which scripts the dialogs, message boxes and file choices, and a
 * ReportComponent, then hands a lambda to design(), which opens the designer on a fixed
 * four-object page and runs the lambda inside the modal dialog. Each lambda ends by triggering
 * actClose, and where it left changes it first queues the answer to the question about them.
 */
#include "DesignerTesting.h"
#include "TestMain.h"

#include "report/MemoryDataSet.h"
#include "report/TemplateFile.h"
#include "report_ui/DesignerProperties.h"
#include "report_ui/DesignerSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

using namespace designer_test;
using namespace report;

namespace {

// A list of names with a band for the rows and a summary with a label.
ReportTemplate sample()
{
    // The tests count on this geometry, in millimetres: MasterData1 covers 30 to 40 down the page
    // and holds Memo1 (20..80 x 30..36), ReportSummary1 covers 45 to 60 and holds Memo2 (20..60 x
    // 50..56). They also count on four objects in this order, so an object added here shifts the
    // expected counts, indexes and generated names.
    return TemplateFile::parse(R"(<?xml version="1.0"?>
<report version="1"><page name="Page1">
 <band name="MasterData1" type="masterData" y="30" height="10" dataSet="Cards"/>
 <text name="Memo1" x="20" y="30" width="60" height="6">[Cards."Name"]</text>
 <band name="ReportSummary1" type="reportSummary" y="45" height="15"/>
 <text name="Memo2" x="20" y="50" width="40" height="6">Total</text>
</page></report>)",
                               QStringLiteral("sample.frf"));
}

// Gives the position of the first object with that name on the page shown, or -1. Adding, cutting
// or deleting objects shifts positions, so the tests ask again after such a change. Many callers
// pass the result straight to object(), which takes for granted that the name is there.
int indexOf(const DesignerDocument& document, const char* name)
{
    for (int i = 0; i < document.objectCount(); ++i)
        if (document.object(i)->name == QLatin1String(name))
            return i;
    return -1;
}

// Returns a copy, so a rectangle taken before an edit keeps the old place to compare with. A
// missing name gives a null rectangle.
QRectF rectOf(const DesignerDocument& document, const char* name)
{
    const int index = indexOf(document, name);
    return index < 0 ? QRectF() : document.object(index)->rect;
}

// Names come in document order, so one comparison checks both which objects exist and where they
// stand in the list.
QStringList namesOf(const DesignerDocument& document)
{
    QStringList names;
    for (int i = 0; i < document.objectCount(); ++i)
        names << document.object(i)->name;
    return names;
}

}

// Editing in the designer: moving and resizing with the mouse and the keys,
// the property panel, the clipboard, and undo of each, one step per change.
class DesignerEditingTest : public QObject {
    Q_OBJECT

    // Opens the designer on the sample and runs the script in it.
    void design(Seams& seams, ReportComponent& report, const std::function<void(DesignerWindow&)>& script)
    {
        // The sample is parsed again for each opening, so changes made in one run never reach the
        // next, even when a test opens the designer twice on the same component.
        report.setReportTemplate(sample(), QStringLiteral("sample.frf"));
        // Without this flag a test whose dialog never opened would pass with none of its checks
        // done.
        bool ran = false;
        // Put in front of the scripts a test has already queued: the designer is the first dialog
        // to open, and a script for the page or report settings has to wait for the dialog the
        // designer opens later. Capturing by reference works because the script runs before
        // design() returns.
        seams.modal.scripts.prepend([&](QDialog& dialog) {
            DesignerWindow* w = designerOf(dialog);
            QVERIFY2(w, "the designer was expected");
            ran = true;
            // A failed check in the script returns from that lambda only, so the rest of the
            // script, its closing step included, is skipped and the test function carries on after
            // design().
            script(*w);
        });
        report.design();
        QVERIFY(ran);
    }

private slots:
    // Each row names a gesture that undoAMove() picks its branch by. The words "key", "fine" and
    // "resize" share the last branch and differ only in modifier and step.
    void undoAMove_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse drag of a text") << "mouse";
        QTest::newRow("arrow key") << "key";
        QTest::newRow("shift arrow: fine step") << "fine";
        QTest::newRow("ctrl arrow: resize") << "resize";
        QTest::newRow("mouse drag of a band") << "band";
        QTest::newRow("resize handle") << "handle";
    }
    void undoAMove()
    {
        QFETCH(QString, how);
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            DesignerCanvas& canvas = *w.canvas();
            // The expected places below are worked out with snap() and with steps of 1 mm, so both
            // settings are checked before anything moves.
            QVERIFY(canvas.snapToGrid());
            QCOMPARE(canvas.gridStep(), 1.0);
            const QRectF text = rectOf(doc, "Memo1"), band = rectOf(doc, "MasterData1"), other = rectOf(doc, "Memo2");
            const double s = canvas.pixelsPerMm();
            // The expected rectangles start out unmoved and each branch changes only what its
            // gesture should move. Memo2, in the other band, has to stay put in every row.
            QRectF textMoved = text, bandMoved = band;
            if (how == "mouse") {
                const QPoint from = at(canvas, text.center());
                QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
                // The drag comes in two moves before the release and must still end up as one undo
                // step, as the count below checks.
                QTest::mouseMove(&canvas, from + QPoint(20, 10));
                QTest::mouseMove(&canvas, from + QPoint(40, 20));
                QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(40, 20));
                // The distance in pixels is turned into millimetres, and it is the text's corner
                // that snaps, not the pointer. At 4 pixels per millimetre, for instance, 40 by 20
                // pixels are 10 by 5 mm, and the corner goes from 20, 30 to 30, 35.
                textMoved.moveTopLeft(QPointF(canvas.snap(text.x() + 40 / s), canvas.snap(text.y() + 20 / s)));
            } else if (how == "band") {
                const QPoint from = canvas.bandCaptionRect(indexOf(doc, "MasterData1")).center().toPoint();
                QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
                QTest::mouseMove(&canvas, from + QPoint(30, 15));
                QTest::mouseMove(&canvas, from + QPoint(60, 30));
                QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(60, 30));
                // Only the vertical part of the drag counts for a band, so the 60 pixels across
                // change nothing. The shift is measured after snapping the band's top, and Memo1
                // moves by that same amount, which keeps its place within the band.
                const double dy = canvas.snap(band.y() + 30 / s) - band.y();
                bandMoved.translate(0, dy);
                textMoved.translate(0, dy); // carried along, across the page not at all
            } else if (how == "handle") {
                doc.setSelection({indexOf(doc, "Memo1")});
                const QPoint from = at(canvas, text.bottomRight());
                QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
                QTest::mouseMove(&canvas, from + QPoint(30, 30));
                QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(30, 30));
                // The corner lands where the pointer was let go, snapped, while the top left
                // corner stays. The release point is converted back from pixels because it was a
                // whole pixel to begin with and may differ by a fraction from the corner's exact
                // place.
                textMoved.setBottomRight(QPointF(canvas.snap(canvas.toMm(from + QPoint(30, 30)).x()),
                                                 canvas.snap(canvas.toMm(from + QPoint(30, 30)).y())));
            } else {
                doc.setSelection({indexOf(doc, "Memo1")});
                canvas.setFocus();
                const Qt::KeyboardModifiers mods = how == "fine"     ? Qt::ShiftModifier
                                                   : how == "resize" ? Qt::ControlModifier
                                                                     : Qt::NoModifier;
                // One key for each direction. From 20, 30 the plain arrows lead to 21, 31 and the
                // shifted ones to 20.1, 30.1, while with Ctrl the corner stays and the size grows
                // from 60 x 6 to 61 x 7.
                QTest::keyClick(&canvas, Qt::Key_Right, mods);
                QTest::keyClick(&canvas, Qt::Key_Down, mods);
                const double step = how == "fine" ? 0.1 : 1;
                if (how == "resize")
                    textMoved.setSize(text.size() + QSizeF(step, step));
                else
                    textMoved.translate(step, step);
            }
            // If the expected place equalled the starting one, the checks that follow would pass
            // for a gesture that did nothing.
            QVERIFY2(textMoved != text, "the test moves nothing");
            QCOMPARE(rectOf(doc, "Memo1"), textMoved);
            QCOMPARE(rectOf(doc, "MasterData1"), bandMoved);
            QCOMPARE(rectOf(doc, "Memo2"), other);
            QVERIFY(w.isModified());
            QCOMPARE(w.windowTitle().endsWith(" *"), true);
            const int steps = doc.undoStack().count();
            // The two key presses are not merged, so each of the three keyboard rows leaves two
            // steps. A mouse gesture leaves one, however many moves it had.
            QCOMPARE(steps, how == "key" || how == "fine" || how == "resize" ? 2 : 1);

            for (int i = 0; i < steps; ++i)
                trigger(w, "actUndo");
            QCOMPARE(rectOf(doc, "Memo1"), text);
            QCOMPARE(rectOf(doc, "MasterData1"), band);
            // Undoing every step makes the document unmodified again: the mark follows the place
            // in the undo history, not the mere fact that something was once changed.
            QVERIFY(!w.isModified());
            for (int i = 0; i < steps; ++i)
                trigger(w, "actRedo");
            QCOMPARE(rectOf(doc, "Memo1"), textMoved);
            QCOMPARE(rectOf(doc, "MasterData1"), bandMoved);
            // The redo left the document changed, so closing asks first. With no answer queued the
            // question counts as cancelled and the window would stay open, as
            // asksBeforeDiscarding() shows.
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    // Selecting with a click, shift-click and a rubber band.
    void selects()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            DesignerCanvas& canvas = *w.canvas();
            // These positions can be kept for the whole script because selecting neither adds nor
            // removes objects.
            const int memo1 = indexOf(doc, "Memo1"), memo2 = indexOf(doc, "Memo2");
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, at(canvas, rectOf(doc, "Memo1").center()));
            QCOMPARE(doc.selection(), QList<int>{memo1});
            QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, at(canvas, rectOf(doc, "Memo2").center()));
            QCOMPARE(doc.selection(), (QList<int>{memo1, memo2}));
            // Shift toggles an object: the second shift-click on Memo1 takes it out and leaves
            // Memo2 selected alone.
            QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, at(canvas, rectOf(doc, "Memo1").center()));
            QCOMPARE(doc.selection(), QList<int>{memo2});
            // In a band, away from its texts: the band.
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, at(canvas, QPointF(150, 35)));
            // The point 150, 35 is inside MasterData1, which covers 30 to 40, and well to the
            // right of Memo1, which ends at 80.
            QCOMPARE(doc.selection(), QList<int>{indexOf(doc, "MasterData1")});
            // A rubber band from the empty top of the page over both texts takes the texts only.
            const QPoint from = at(canvas, QPointF(15, 15)), to = at(canvas, QPointF(85, 52));
            // The rectangle runs from 15, 15 to 85, 52. It encloses Memo1 but reaches only 2 mm
            // into Memo2, which starts at 50, so touching a text is enough to take it. It crosses
            // MasterData1 as well, and the band is still left out.
            QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
            QTest::mouseMove(&canvas, to);
            QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
            QCOMPARE(doc.selection(), (QList<int>{memo1, memo2}));
            // Selecting is not an undo step and changes nothing, which is why the close below
            // needs no answer queued.
            QCOMPARE(doc.undoStack().count(), 0);
            trigger(w, "actClose");
        });
    }

    void propertyPanelEditsAreUndoSteps()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            // Looks the text up on every call, so no pointer is kept across an edit or an undo.
            // The cast holds only for names that belong to text objects.
            auto text = [&](const char* name) { return static_cast<TextObject*>(doc.object(indexOf(doc, name))); };
            doc.setSelection({indexOf(doc, "Memo1")});
            auto* size = w.findChild<QDoubleSpinBox*>("propFontSize");
            QVERIFY(size && size->isVisibleTo(&w));
            // The new size reaches the document as soon as the value changes, without Enter or a
            // loss of focus.
            size->setValue(14);
            QCOMPARE(text("Memo1")->font.size, 14.0);
            QCOMPARE(doc.undoStack().count(), 1);

            // Typing is one step however many keys it takes.
            auto* body = w.findChild<QPlainTextEdit*>("propText");
            body->setFocus();
            // The typed words go in at the cursor, so it is first put behind the field already in
            // the text.
            body->moveCursor(QTextCursor::End);
            QTest::keyClicks(body, " wine");
            QCOMPARE(text("Memo1")->lines, QStringList{"[Cards.\"Name\"] wine"});
            // Five keys were pressed and the count went up by one, from 1 to 2.
            QCOMPARE(doc.undoStack().count(), 2);
            // Editing keys stay in the panel: nothing is deleted from the page.
            for (QWidget* editor : std::initializer_list<QWidget*>{body, size}) {
                editor->setFocus();
                // Memo1 is still selected, so a Delete that got through to the page would remove
                // it and leave three objects. The count of 3 steps after the bold button also
                // shows that neither key press became an undo step.
                QTest::keyClick(editor, Qt::Key_Delete);
            }
            QCOMPARE(doc.objectCount(), 4);

            // One change for every text selected, one step for all of them.
            doc.setSelection({indexOf(doc, "Memo1"), indexOf(doc, "Memo2")});
            w.findChild<QToolButton*>("propBold")->click();
            QVERIFY(text("Memo1")->font.bold);
            QVERIFY(text("Memo2")->font.bold);
            QCOMPARE(doc.undoStack().count(), 3);
            w.findChild<QCheckBox*>("propFrameBottom")->click();
            QVERIFY(text("Memo1")->frame.bottom && text("Memo2")->frame.bottom);

            // Four steps are on the stack here: size, text, bold, frame. The first two undos take
            // back the frame and the bold of both texts, the third the typing. The font size stays
            // changed.
            trigger(w, "actUndo");
            trigger(w, "actUndo");
            QVERIFY(!text("Memo1")->font.bold && !text("Memo2")->font.bold);
            trigger(w, "actUndo");
            QCOMPARE(text("Memo1")->lines, QStringList{"[Cards.\"Name\"]"});
            // The panel has to follow the undo as well. Text left over in the editor would no
            // longer match the object it edits.
            QCOMPARE(body->toPlainText(), QStringLiteral("[Cards.\"Name\"]"));

            // A band's own settings.
            doc.setSelection({indexOf(doc, "MasterData1")});
            auto* filter = w.findChild<QLineEdit*>("propFilter");
            QVERIFY(filter->isVisibleTo(&w));
            // The panel shows the fields that fit the kind of band selected: a master data band
            // has a filter but no condition.
            QVERIFY(!w.findChild<QLineEdit*>("propCondition")->isVisibleTo(&w));
            filter->setText("Qty > 0");
            // Setting a line edit's text from code does not emit editingFinished, the signal that
            // comes when a user leaves the field or presses Enter, so it is sent by hand.
            emit filter->editingFinished();
            QCOMPARE(static_cast<BandObject*>(doc.object(indexOf(doc, "MasterData1")))->filter,
                     QStringLiteral("Qty > 0"));
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    void copiesPastesAndDeletes()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            const QStringList before = namesOf(doc);
            doc.setSelection({indexOf(doc, "Memo1")});
            trigger(w, "actCopy");
            trigger(w, "actPaste");
            QCOMPARE(namesOf(doc), before + QStringList{"Memo3"});
            // The copy lies 5 mm right of and below its source, at 25, 35. That is still inside
            // MasterData1, which matters for the cut that follows.
            QCOMPARE(rectOf(doc, "Memo3"), rectOf(doc, "Memo1").translated(5, 5));
            QCOMPARE(doc.object(indexOf(doc, "Memo3"))->lines, doc.object(indexOf(doc, "Memo1"))->lines);
            QCOMPARE(doc.selection(), QList<int>{indexOf(doc, "Memo3")});

            // A band goes with what it holds; a pasted band goes below the others.
            doc.setSelection({indexOf(doc, "MasterData1")});
            trigger(w, "actCut");
            // Memo1 and its copy Memo3 both start within MasterData1, so the cut takes three
            // objects of the five and leaves two.
            QCOMPARE(namesOf(doc), (QStringList{"ReportSummary1", "Memo2"}));
            trigger(w, "actPaste");
            QCOMPARE(doc.objectCount(), 5);
            // Pasted objects go to the end of the list, the band first: with two objects left, it
            // is number 2 and its two texts follow.
            const QRectF band = doc.object(2)->rect;
            QVERIFY2(band.y() >= rectOf(doc, "ReportSummary1").bottom(), "the pasted band lies below the others");
            QCOMPARE(doc.objectsInBand(2).size(), 2);
            trigger(w, "actUndo");
            trigger(w, "actUndo");
            // Two undos take back the paste, then the cut. The objects return to their old
            // positions in the list, not to its end.
            QCOMPARE(namesOf(doc), before + QStringList{"Memo3"});

            doc.setSelection({indexOf(doc, "ReportSummary1")});
            trigger(w, "actDelete");
            // Memo2 went along with its band, as objects do when a band is cut.
            QCOMPARE(namesOf(doc), (QStringList{"MasterData1", "Memo1", "Memo3"}));
            trigger(w, "actUndo");
            QCOMPARE(namesOf(doc), before + QStringList{"Memo3"});
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    // Closing, New and Open ask before unsaved changes go; No keeps them.
    // What the component keeps is what was last opened or saved.
    void asksBeforeDiscarding()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            trigger(w, "actAddText");
            QCOMPARE(w.document().objectCount(), 5);
            // With no answers queued, each question is taken as cancelled.
            seams.box.choices = {}; // cancel, every time
            trigger(w, "actNew");
            trigger(w, "actOpen");
            trigger(w, "actClose");
            QCOMPARE(seams.box.shown.size(), 3);
            for (const auto& shown : seams.box.shown)
                QCOMPARE(shown.kind, MessageBox::Kind::Question);
            QVERIFY(w.isVisible());
            QCOMPARE(w.document().objectCount(), 5);
            // The question about unsaved changes comes before the file dialog, so a cancelled Open
            // never gets as far as asking for a file.
            QCOMPARE(seams.files.openCalls, 0);
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
            QVERIFY(!w.isVisible());
        });
        QCOMPARE(report.pageCount(), 1);
        // The text added was thrown away, so the component still has the four objects it was
        // opened with.
        QCOMPARE(report.page(0).objectCount(), 4);

        // The title is the component's, not the file's: no question for it.
        seams.box.shown.clear();
        // Replaces whatever scripts were queued. design() puts its own in front, so this one is
        // left for the report settings dialog.
        seams.modal.scripts = {[](QDialog& dialog) {
            QVERIFY(qobject_cast<DesignerReportDialog*>(&dialog));
            dialog.findChild<QLineEdit*>("reportTitle")->setText("Carta estiva");
            dialog.findChild<QPushButton*>("btnOk")->click();
        }};
        design(seams, report, [&](DesignerWindow& w) {
            trigger(w, "actReportSettings");
            QCOMPARE(w.document().title(), QStringLiteral("Carta estiva"));
            QVERIFY(!w.isModified());
            trigger(w, "actClose");
        });
        QVERIFY(seams.box.shown.isEmpty());
        // The title outlives a close without saving, unlike the text discarded in the first run.
        QCOMPARE(report.title(), QStringLiteral("Carta estiva"));
    }

    // Every kind of object can be added; each comes selected, named and on the paper.
    void addsObjectsOfEveryKind()
    {
        Seams seams;
        ReportComponent report;
        QTemporaryDir dir;
        // Twice as wide as high, so that the check on the placed picture's proportions has
        // something to show.
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(dir.filePath("logo.png")));
        // The name ends like a picture's but the content is plain text, so the refusal has to come
        // from reading the file, not from its extension.
        QFile notAPicture(dir.filePath("notes.png"));
        QVERIFY(notAPicture.open(QIODevice::WriteOnly));
        notAPicture.write("not a picture");
        notAPicture.close();
        // Answers are used in order: the first Add Picture gets the bad file, the one in the table
        // of kinds below gets the real image.
        seams.files.answers = {dir.filePath("notes.png"), dir.filePath("logo.png")};
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            trigger(w, "actAddPicture"); // refused, said
            // A refused file adds no object and shows one message that names the file.
            QCOMPARE(doc.objectCount(), 4);
            QCOMPARE(seams.box.shown.size(), 1);
            QVERIFY(seams.box.shown.first().text.contains("notes.png"));
            struct {
                const char* action;
                ObjectKind kind;
                const char* name;
            } kinds[] = {
                {"actAddText", ObjectKind::Text, "Memo3"},
                {"actAddLine", ObjectKind::Line, "Line1"},
                {"actAddShape", ObjectKind::Shape, "Shape1"},
                {"actAddPicture", ObjectKind::Picture, "Picture1"},
                {"actAddBand_pageFooter", ObjectKind::Band, "PageFooter1"},
            };
            // Each new object is expected to be the primary selection right after its action. Its
            // number is the next one free for its prefix: the sample already has Memo1 and Memo2,
            // so the text becomes Memo3 while the others start at 1.
            for (const auto& k : kinds) {
                trigger(w, k.action);
                const ReportObject* added = doc.primary();
                QVERIFY2(added, k.action);
                QCOMPARE(added->kind(), k.kind);
                QCOMPARE(added->name, QLatin1String(k.name));
                // Only the top left corner is required to be on the paper, not the whole object.
                QVERIFY(QRectF(QPointF(0, 0), doc.page().paperSize()).contains(added->rect.topLeft()));
            }
            const auto* picture = static_cast<const PictureObject*>(doc.object(indexOf(doc, "Picture1")));
            QCOMPARE(picture->image.size(), QSize(200, 100));
            // The frame takes the proportions of the image, 200 by 100, so its height is half its
            // width.
            QCOMPARE(picture->rect.height(), picture->rect.width() / 2);
            // The footer sits on the bottom margin; a page has one footer only.
            QCOMPARE(rectOf(doc, "PageFooter1").bottom(), doc.page().paperSize().height() - doc.page().marginBottom);
            QVERIFY(!w.findChild<QAction*>("actAddBand_pageFooter")->isEnabled());
            QVERIFY(w.findChild<QAction*>("actAddBand_groupHeader")->isEnabled());
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    // A bar code is added with the card's code in it; the panel sets what it
    // holds, its kind and its figures, each one undo step, and the file
    // keeps them.
    void addsAndSetsABarcode()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            trigger(w, "actAddBarcode");
            const ReportObject* added = doc.primary();
            QVERIFY(added && added->kind() == ObjectKind::Barcode);
            QCOMPARE(added->name, QString("Barcode1"));
            auto* value = w.findChild<QLineEdit*>("propBarcodeValue");
            QVERIFY(value->isVisible());
            QCOMPARE(value->text(), QString("[Schede.\"Codice\"]"));
            // Adding the bar code puts the keyboard into its value field, ready for typing.
            QCOMPARE(QApplication::focusWidget(), value);
            const int steps = doc.undoStack().count();
            // Selecting all first makes the typing replace the default field instead of adding to
            // it.
            value->selectAll();
            QTest::keyClicks(value, "[Cards.\"Name\"]");
            auto* type = w.findChild<QComboBox*>("propBarcodeType");
            type->setFocus();
            // Depends on the order of the list: four steps down from the kind a new bar code has
            // lead to QR, and one step back up from there is Code 128.
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(type, Qt::Key_Down);
            QCOMPARE(type->currentText(), QString("QR"));
            auto* figures = w.findChild<QCheckBox*>("propBarcodeText");
            QVERIFY(!figures->isEnabled()); // a QR code has none
            type->setFocus();
            QTest::keyClick(type, Qt::Key_Up);
            QVERIFY(figures->isEnabled());
            // Clicks 4 pixels from the left edge, at half the height, to land on the check mark's
            // box and not on empty space beside the label.
            QTest::mouseClick(figures, Qt::LeftButton, {}, QPoint(4, figures->height() / 2));
            const auto* barcode = static_cast<const BarcodeObject*>(doc.primary());
            QCOMPARE(barcode->lines, QStringList{"[Cards.\"Name\"]"});
            QCOMPARE(int(barcode->type), int(BarcodeType::Code128));
            QVERIFY(!barcode->showText);
            const QByteArray saved = TemplateFile::serialize(doc.reportTemplate());
            // Matches the attributes as one run of text, so their order in the saved file is part
            // of what is checked.
            QVERIFY2(saved.contains("type=\"code128\" humanReadable=\"false\">[Cards.\"Name\"]</barcode>"),
                     saved.constData());
            // Clearing the figures was the last change, so a single undo brings them back.
            trigger(w, "actUndo");
            QVERIFY(static_cast<const BarcodeObject*>(doc.primary())->showText);
            QVERIFY(doc.undoStack().count() > steps);
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    // A master data band lays its rows side by side for a sheet of labels.
    void masterDataRowsGoInColumns()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            doc.setSelection({indexOf(doc, "MasterData1")});
            auto* columns = w.findChild<QSpinBox*>("propColumns");
            auto* pitch = w.findChild<QDoubleSpinBox*>("propColumnPitch");
            QVERIFY(columns->isVisible());
            // The distance between columns means nothing for a single column, so its field is
            // hidden until there are more.
            QVERIFY(!pitch->isVisible());
            columns->setFocus();
            columns->selectAll();
            QTest::keyClicks(columns, "3");
            // Tab leaves the field and so finishes the entry. The pitch field is expected to be
            // visible right after it.
            QTest::keyClick(columns, Qt::Key_Tab);
            QVERIFY(pitch->isVisible());
            pitch->setFocus();
            pitch->selectAll();
            QTest::keyClicks(pitch, "66");
            QTest::keyClick(pitch, Qt::Key_Tab);
            const auto* band = static_cast<const BandObject*>(doc.object(indexOf(doc, "MasterData1")));
            QCOMPARE(band->columns, 3);
            QCOMPARE(band->columnPitch, 66.0);
            QVERIFY(TemplateFile::serialize(doc.reportTemplate()).contains("columns=\"3\" columnPitch=\"66\""));
            doc.setSelection({indexOf(doc, "ReportSummary1")});
            // Columns belong to master data bands, so the field goes away when the summary is
            // selected.
            QVERIFY(!columns->isVisible());
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    // The text tool of the tool bar places a new text at the next click, on
    // the grid, in the band under it; a click on an object takes the nearest
    // free place of that band instead.
    void textToolPlacesAtTheClick_data()
    {
        QTest::addColumn<QPointF>("click");
        // Both points are in millimetres. The expected one is the new text's top left corner:
        // 100.3, 31.6 snaps to 100, 32, and next to Memo1, which ends at 80, a gap of 2 mm puts it
        // at 82.
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("free place, snapped") << QPointF(100.3, 31.6) << QPointF(100, 32);
        // On Memo1 (20..80 x 30..36): the nearest free place, just right of it.
        QTest::newRow("on an object") << QPointF(40, 32) << QPointF(82, 32);
    }
    void textToolPlacesAtTheClick()
    {
        QFETCH(QPointF, click);
        QFETCH(QPointF, expected);
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            DesignerCanvas& canvas = *w.canvas();
            canvas.setZoom(200); // a pixel well under the grid's millimetre
            auto* tools = w.findChild<QToolBar*>("designerTools");
            QWidget* tool = tools->widgetForAction(w.findChild<QAction*>("actTextTool"));
            QVERIFY(tool);
            QTest::mouseClick(tool, Qt::LeftButton);
            QCOMPARE(doc.objectCount(), 4); // nothing yet: the tool waits for the click
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, at(canvas, click));
            QCOMPARE(doc.objectCount(), 5);
            const ReportObject* added = doc.primary();
            QCOMPARE(added->kind(), ObjectKind::Text);
            QCOMPARE(added->rect.topLeft(), expected);
            // At 32 down the page the new text is within MasterData1, which covers 30 to 40.
            QCOMPARE(doc.bandAt(added->rect.y()), indexOf(doc, "MasterData1"));
            QVERIFY(!added->rect.intersects(rectOf(doc, "Memo1")));
            // The tool is let go: the next click selects.
            QVERIFY(!w.findChild<QAction*>("actTextTool")->isChecked());
            QTest::mouseClick(&canvas, Qt::LeftButton, {}, at(canvas, rectOf(doc, "Memo2").center()));
            QCOMPARE(doc.objectCount(), 5);
            QCOMPARE(doc.selection(), QList<int>{indexOf(doc, "Memo2")});
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    // A text added from the menu goes to a free place in the selected band
    // while it has one, and never on top of what the page holds.
    void newTextsGoWhereNothingIs()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            const QRectF band = rectOf(doc, "MasterData1");
            for (int added = 0; added < 5; ++added) {
                // The band is selected anew each time round, because the text just added has taken
                // over the selection.
                doc.setSelection({indexOf(doc, "MasterData1")});
                trigger(w, "actAddText");
                const QRectF placed = doc.primary()->rect;
                // The band's one row has room for two beside its field; then
                // the page elsewhere takes them.
                if (added < 2)
                    QVERIFY2(placed.top() >= band.top() && placed.bottom() <= band.bottom() + 1e-9,
                             qPrintable(doc.primary()->name));
                // Checks the new text against every other object except the bands, which texts are
                // meant to lie in. Rectangles that merely share an edge do not count as
                // intersecting.
                for (int i = 0; i < doc.objectCount(); ++i)
                    if (doc.object(i) != doc.primary() && doc.object(i)->kind() != ObjectKind::Band)
                        QVERIFY2(!doc.object(i)->rect.intersects(placed),
                                 qPrintable(doc.primary()->name + " covers " + doc.object(i)->name));
            }
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    // A field goes into the text being typed, else into a text of its own;
    // dragged from the list, into the text it is dropped on, else a new one there.
    void insertsFields()
    {
        Seams seams;
        ReportComponent report;
        design(seams, report, [&](DesignerWindow& w) {
            DesignerDocument& doc = w.document();
            DesignerCanvas& canvas = *w.canvas();
            // What the page does with a drop (the drag itself is the platform's).
            auto drop = [&](QPointF mm) { emit canvas.expressionDropped("[Cards.\"Qty\"]", mm); };
            drop(rectOf(doc, "Memo2").center());
            // The field is added behind the text already there, with no space between, and no new
            // object appears.
            QCOMPARE(doc.object(indexOf(doc, "Memo2"))->lines, QStringList{"Total[Cards.\"Qty\"]"});
            drop(QPointF(100, 32));
            QCOMPARE(doc.objectCount(), 5);
            QCOMPARE(doc.object(4)->lines, QStringList{"[Cards.\"Qty\"]"});
            QCOMPARE(doc.object(4)->rect.topLeft(), QPointF(100, 32));
            QCOMPARE(doc.bandAt(doc.object(4)->rect.y()), indexOf(doc, "MasterData1"));

            doc.setSelection({indexOf(doc, "Memo1")});
            // Memo1 is selected but nobody is typing in it, so the expression becomes a text of
            // its own and Memo1 stays as it was.
            w.insertExpression("[PAGE#]");
            QCOMPARE(doc.objectCount(), 6);
            QCOMPARE(doc.primary()->lines, QStringList{"[PAGE#]"});
            auto* body = w.findChild<QPlainTextEdit*>("propText");
            body->setFocus();
            body->moveCursor(QTextCursor::Start);
            // Now the editor has the focus and shows the text just added, so the expression goes
            // in at the cursor, here the start, and the object count stays at 6.
            w.insertExpression("[DATE] ");
            QCOMPARE(doc.objectCount(), 6);
            QCOMPARE(doc.primary()->lines, QStringList{"[DATE] [PAGE#]"});
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }

    void pageSettings()
    {
        Seams seams;
        ReportComponent report;
        // Queued before the designer opens, yet it runs second, since design() puts its own script
        // ahead of it.
        seams.modal.scripts = {[](QDialog& dialog) {
            QVERIFY(qobject_cast<DesignerPageDialog*>(&dialog));
            dialog.findChild<QDoubleSpinBox*>("marginLeft")->setValue(25);
            auto* landscape = dialog.findChild<QWidget*>("landscape");
            QTest::mouseClick(landscape, Qt::LeftButton);
            dialog.findChild<QPushButton*>("btnOk")->click();
        }};
        design(seams, report, [&](DesignerWindow& w) {
            trigger(w, "actPageSettings");
            // This reference is read only up to the undo. After that the page is fetched from the
            // document again.
            const TemplatePage& page = w.document().page();
            QVERIFY(page.landscape);
            // The sample names no paper size, so this is the default A4 sheet with width and
            // height swapped.
            QCOMPARE(page.paperSize(), QSizeF(297, 210));
            QCOMPARE(page.marginLeft, 25.0);
            trigger(w, "actUndo");
            // Orientation and margin were changed in one dialog and go back together with one
            // undo.
            QVERIFY(!w.document().page().landscape);
            QCOMPARE(w.document().page().marginLeft, 10.0);

            // A second page, shown at once in a tab of its own.
            auto* tabs = w.findChild<QTabBar*>("pageTabs");
            QVERIFY(!tabs->isVisibleTo(&w));
            trigger(w, "actAddPage");
            QCOMPARE(w.document().pageCount(), 2);
            // The new page becomes the current one, so the object count that follows is that of an
            // empty page.
            QCOMPARE(w.document().pageIndex(), 1);
            QCOMPARE(w.document().objectCount(), 0);
            QVERIFY(tabs->isVisibleTo(&w));
            tabs->setCurrentIndex(0);
            QCOMPARE(w.document().objectCount(), 4);
            // Deletes the page shown, here the first with its four objects, which leaves Page2 as
            // the only one.
            trigger(w, "actDeletePage");
            QCOMPARE(w.document().pageCount(), 1);
            QCOMPARE(w.document().page().name, QStringLiteral("Page2"));
            trigger(w, "actUndo");
            QCOMPARE(w.document().pageCount(), 2);
            // Undo brings back the page with its objects and shows it again, or the count would be
            // Page2's zero.
            QCOMPARE(w.document().objectCount(), 4);
            seams.box.choices = {1}; // discard
            trigger(w, "actClose");
        });
    }
};

ENOCELL_TEST(DesignerEditingTest)

#include "DesignerEditingTest.moc"
