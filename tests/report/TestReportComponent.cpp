/*
 * Drives the report component as a user would, from finding a template file to previewing,
 * searching, exporting and printing. Message boxes, modal dialogs and file dialogs are replaced by
 * scripted ones, installed before each test and taken out after it. A modal script is a function
 * that receives the dialog being shown and works its widgets; scripts are used up in the order
 * they were queued, one for each dialog. The tests then check what was shown and read the written
 * files back from a temporary folder.
 */
#include "ExportChecks.h"
#include "Helpers.h"
#include "TestMain.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "os/FileDialogs.h"
#include "os/MessageBox.h"
#include "os/Modal.h"
#include "printout/TemplateWalk.h"
#include "report/MemoryDataSet.h"
#include "report/Outputs.h"
#include "report_ui/PageView.h"
#include "report_ui/PreviewWindow.h"
#include "report_ui/ReportComponent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {

// Saves a template of one title band and one text. The band is object 0 and the text object 1, the
// index that firstText() reads, so the order matters.
void writeTemplate(const QString& path, const QString& text)
{
    TextObject object;
    object.rect = QRectF(10, 10, 100, 6);
    object.setText(text);
    ReportTemplate t = helpers::page(R"(<band type="reportTitle" y="10" height="6"/>)");
    // The page gets a copy of its own, since object ends with this function.
    t.page(0).objects.push_back(object.clone());
    TemplateFile::save(t, path);
}

// Gives an empty string when the text has no lines, but needs a loaded page with at least two
// objects.
QString firstText(Report& report) { return report.page(0).object(1)->lines.value(0); }

// Runs from a fresh current directory and puts the old one back.
class InDirectory {
public:
    // The old directory is noted before the change. Declare this after the QTemporaryDir it
    // enters: locals are destroyed in reverse, so the program leaves the folder before the folder
    // is removed.
    explicit InDirectory(const QString& dir) : m_old(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~InDirectory() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

}

class TestReportComponent : public QObject {
    Q_OBJECT

    ScriptedMessageBox m_box;
    // Holds the scripts still to run and a record of the dialogs shown. Tests add to scripts
    // before the call that opens a dialog.
    ScriptedModal m_modal;
    ScriptedFileDialogs m_files;

private slots:
    void init()
    {
        m_box = ScriptedMessageBox();
        // The other two are replaced by fresh objects, while this one is emptied list by list; a
        // new field in it that must not carry over needs a line here.
        m_modal.scripts.clear();
        m_modal.shown.clear();
        m_files = ScriptedFileDialogs();
        MessageBox::install(&m_box);
        Modal::install(&m_modal);
        FileDialogs::install(&m_files);
    }
    void cleanup()
    {
        // Runs after a failed test as well, so the installed pointers do not outlast the members
        // they point to.
        MessageBox::install(nullptr);
        Modal::install(nullptr);
        FileDialogs::install(nullptr);
    }

    void componentStartsWithItsDesignValues()
    {
        Report report;
        QCOMPARE(report.objectName(), QString("frReport1"));
        QCOMPARE(report.title(), QString("[STAMPE]"));
        // A new report has a name and a title but no page, so page(0) can be asked for only once a
        // template is there.
        QCOMPARE(report.pageCount(), 0);
    }

    void extensionIsAddedUnlessTheNameEndsInFrf_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("bare") << "lista"
                              << "lista.frf";
        QTest::newRow("with .frf") << "lista.frf"
                                   << "lista.frf";
        // The extension is compared without regard to case, and the name keeps its own spelling.
        QTest::newRow("upper case") << "LISTA2.FRF"
                                    << "LISTA2.FRF";
        QTest::newRow("mixed case") << "lista3.FrF"
                                    << "lista3.FrF";
        // Another extension is part of the name and is not replaced: .frf goes after it.
        QTest::newRow("other extension") << "lista.txt"
                                         << "lista.txt.frf";
    }
    void extensionIsAddedUnlessTheNameEndsInFrf()
    {
        QFETCH(QString, asked);
        QFETCH(QString, loaded);
        QTemporaryDir dir;
        InDirectory here(dir.path());
        // The file's own name is its text, so the text that was loaded tells which file was read.
        writeTemplate(dir.filePath(loaded), loaded);
        if (asked != loaded)
            writeTemplate(dir.filePath(asked), "the name as asked"); // never chosen when an extension is added
        Report report;
        report.loadFromFile(asked);
        QCOMPARE(firstText(report), loaded);
        QCOMPARE(QFileInfo(report.fileName()).fileName(), loaded);
    }

    void relativeNamesAreLookedForHereThenBesideTheProgram()
    {
        QTemporaryDir dir;
        InDirectory here(dir.path());
        // This file goes into the program's real folder, not into the temporary one, hence the
        // removal at the end.
        const QString besideProgram = QDir(Report::programFolder()).filePath("enocell-report-test.frf");
        writeTemplate(besideProgram, "beside the program");
        Report report;
        // So far the name exists only beside the program, so this load tests the second place
        // searched.
        report.loadFromFile("enocell-report-test");
        QCOMPARE(firstText(report), QString("beside the program"));
        writeTemplate(dir.filePath("enocell-report-test.frf"), "current directory");
        // Now both places have the file and the current directory must win. The same name is asked
        // for again, so the earlier find must not be reused.
        report.loadFromFile("enocell-report-test");
        QCOMPARE(firstText(report), QString("current directory"));
        QFile::remove(besideProgram);
    }

    void missingOrBrokenFileKeepsTheLoadedTemplate()
    {
        QTemporaryDir dir;
        InDirectory here(dir.path());
        writeTemplate(dir.filePath("good.frf"), "good");
        QFile broken(dir.filePath("broken.frf"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Readable XML with a value that is not a number, so loading fails on the attribute and
        // not on the syntax.
        broken.write("<report version=\"1\"><page><text x=\"oops\"/></page></report>");
        // Closed before the load, so that the text is on disk when it is read.
        broken.close();
        Report report;
        report.loadFromFile("good");
        try {
            report.loadFromFile("nowhere");
            QFAIL("no error");
        } catch (const AppError& e) {
            // The message gives the name with its extension, as it was looked for, not as it was
            // asked.
            QCOMPARE(e.message(), QString("The report template \"nowhere.frf\" cannot be found"));
        }
        try {
            report.loadFromFile("broken");
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("broken.frf\", line 1: attribute \"x\""), qPrintable(e.message()));
        }
        // After both failures the first template must still be in place, so a load may not touch
        // it before the new file has been read without error.
        QCOMPARE(firstText(report), QString("good"));
    }

    void templateWalkTranslatesEveryObjectAsOneString()
    {
        Report report;
        // The second line of the first text starts at the left edge because spaces in front of it
        // would become part of the text.
        report.setReportTemplate(helpers::page(R"(
            <band type="reportTitle" y="0" height="20"/>
            <text x="0" y="0" width="50" height="5">[A]
second</text>
            <line x="0" y="5" width="50"/>
            <text x="0" y="6" width="50" height="5">[B]</text>)"));
        // Adds the same page once more, so each text has to come up again for the second page.
        report.reportTemplate().pages.push_back(report.page(0));
        QStringList seen;
        translateTemplate(report, [&](const QString& text) {
            seen << text;
            // The answer mixes all three kinds of line end. Each must split the text, and the last
            // one must not add an empty fifth line.
            return text == "[A]\r\nsecond\r\n" ? QString("one\rtwo\nthree\r\nfour\r\n") : text.toLower();
        });
        // A text of several lines arrives as one string, with \r\n after each line and also after
        // the last.
        QCOMPARE(seen, (QStringList{"[A]\r\nsecond\r\n", "[B]\r\n", "[A]\r\nsecond\r\n", "[B]\r\n"}));
        for (int p = 0; p < 2; ++p) {
            // Object 0 is the band, 1 and 3 are the texts and 2 is the line, which has no text to
            // translate.
            QCOMPARE(report.page(p).object(1)->lines, (QStringList{"one", "two", "three", "four"}));
            QCOMPARE(report.page(p).object(3)->lines, QStringList{"[b]"});
            QVERIFY(report.page(p).object(2)->lines.isEmpty());
        }
    }

    void failedPreparationShowsTheEngineMessageAndNoPreview()
    {
        ReportComponent report;
        report.setTitle("Lists");
        report.setReportTemplate(
            helpers::page(R"(<band name="Data" type="masterData" height="5" dataSet="MainForm.Cantina"/>)"), "x.frf");
        // The error does not reach the caller as an exception: it is shown in a message box,
        // captioned with the component's title.
        report.prepareAndPreview();
        QCOMPARE(m_modal.shown.size(), 0);
        QCOMPARE(m_box.shown.size(), 1);
        QCOMPARE(m_box.shown[0].kind, MessageBox::Kind::Error);
        QCOMPARE(m_box.shown[0].caption, QString("Lists"));
        QCOMPARE(m_box.shown[0].text,
                 QString("Report \"x.frf\": band \"Data\": there is no table \"MainForm.Cantina\""));
    }

    void previewPagesZoomsSearchesAndSaves()
    {
        MemoryDataSet data("Schede", {"Descrizione"});
        for (int i = 1; i <= 60; ++i)
            data.addRow({QString("Wine %1").arg(i)});
        ReportComponent report;
        report.setTitle("Wine lists");
        report.setDataSets({&data});
        report.setReportTemplate(helpers::page(R"(<band type="masterData" y="0" height="10" dataSet="Schede"/>
            <text x="10" y="0" width="100" height="10">[Schede."Descrizione"]</text>
            <band type="pageFooter" y="20" height="10"/><text x="10" y="20" width="100" height="10">[REP_PAGINA] [PAGE#]</text>)"));
        QTemporaryDir dir;
        // Answers are used in the order of the calls in the script: PDF, text, RTF, prepared file,
        // then the two openings. The first has no extension and must become out.pdf; the empty one
        // means that the user cancelled.
        m_files.answers = {dir.filePath("out"),       dir.filePath("out.txt"),   dir.filePath("out.rtf"),
                           dir.filePath("again.frp"), dir.filePath("again.frp"), ""};
        m_modal.scripts << [&](QDialog& dialog) {
            auto& preview = static_cast<PreviewWindow&>(dialog);
            QCOMPARE(preview.windowTitle(), QString("Wine lists"));
            QVERIFY(preview.windowState() & Qt::WindowMaximized);
            QCOMPARE(preview.report().pageCount(), 3);
            QCOMPARE(preview.findChild<QLabel*>("pageCount")->text(), QString("/ 3"));

            preview.findChild<QToolButton*>("btnNext")->click();
            QCOMPARE(preview.currentPage(), 1);
            preview.findChild<QToolButton*>("btnLast")->click();
            QCOMPARE(preview.currentPage(), 2);
            // On the last page the button has nowhere to go and must leave the page as it is.
            preview.findChild<QToolButton*>("btnNext")->click();
            QCOMPARE(preview.currentPage(), 2);
            // The box counts pages from 1, currentPage() from 0.
            preview.findChild<QSpinBox*>("pageNumber")->setValue(1);
            QCOMPARE(preview.currentPage(), 0);

            const double fitWidth = preview.pixelsPerMm();
            preview.setZoom(PreviewWindow::ZoomMode::WholePage);
            QVERIFY(preview.pixelsPerMm() < fitWidth);
            preview.setZoom(PreviewWindow::ZoomMode::Percent, 200);
            // An inch is 25.4 mm, so 200 percent is twice the screen's dots per mm: at 96 dpi,
            // about 7.56 pixels.
            QCOMPARE(preview.pixelsPerMm(), preview.logicalDpiX() / 25.4 * 2);
            // One step down from 200 percent is 150.
            preview.findChild<QToolButton*>("btnZoomOut")->click();
            QCOMPARE(preview.pixelsPerMm(), preview.logicalDpiX() / 25.4 * 1.5);

            auto* search = preview.findChild<QLineEdit*>("searchText");
            // Typed in lower case, so the search must ignore case. Of the sixty names only "Wine
            // 6" and "Wine 60" contain it, which makes the order of the matches certain.
            search->setText("wine 6");
            preview.findChild<QToolButton*>("btnFind")->click(); // "Wine 6", page 1
            QCOMPARE(preview.currentPage(), 0);
            preview.findChild<QToolButton*>("btnFind")->click(); // "Wine 60", page 3
            QCOMPARE(preview.currentPage(), 2);
            QVERIFY(preview.findNext("WINE 6")); // wraps round to page 1
            QCOMPARE(preview.currentPage(), 0);
            QVERIFY(!preview.findNext("Barolo"));
            // A search without a match must also tell the user, in the status line.
            QVERIFY(!preview.findChild<QLabel*>("statusText")->text().isEmpty());

            preview.saveAs(PreviewWindow::Format::Pdf);
            preview.saveAs(PreviewWindow::Format::Text);
            preview.saveAs(PreviewWindow::Format::Rtf);
            preview.saveAs(PreviewWindow::Format::Prepared);
            // Replaces the report on show by the file saved just before, so the checks that follow
            // look at what was read back.
            preview.openPrepared();
            QCOMPARE(preview.report().pageCount(), 3);
            // [PAGE#] is filled in, while the unknown name [REP_PAGINA] is printed as it stands,
            // brackets included.
            QVERIFY(preview.report().pages[2].text().endsWith("Wine 60\n[REP_PAGINA] 3\n"));
            preview.openPrepared(); // cancelled: nothing changes
            preview.findChild<QToolButton*>("btnClose")->click();
        };
        // The script runs inside this call, so the files are complete once it returns.
        report.prepareAndPreview();
        QCOMPARE(m_modal.shown.size(), 1);
        // A message box would mean that an export or the opening failed; its text is shown in the
        // test's output.
        QVERIFY2(m_box.shown.isEmpty(), qPrintable(m_box.texts().join('|')));
        QVERIFY(exports::pdfHasPages(exports::read(dir.filePath("out.pdf")), 3));
        QVERIFY(QString::fromUtf8(exports::read(dir.filePath("out.txt"))).contains("Wine 60"));
        QVERIFY(exports::rtfIsWellFormed(exports::read(dir.filePath("out.rtf"))));
        QCOMPARE(m_files.lastFilter, QString("Prepared report (*.frp);;All files (*)"));
    }

    void exportsAreNamedAfterThePrintoutAndTheZoomIsKept()
    {
        // The proposed file name carries the date, so the clock is fixed for this test.
        FixedClock clock(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        Clock::install(&clock);
        MemoryDataSet data("Schede", {"Descrizione"});
        data.addRow({QString("Barolo")});
        ReportComponent report;
        report.setTitle("Print preview");
        report.setDataSets({&data});
        ReportTemplate t = helpers::page(R"(<band type="masterData" y="0" height="10" dataSet="Schede"/>
            <text x="10" y="0" width="100" height="10">[Schede."Descrizione"]</text>)");
        // Differs from the component's title on purpose: the window shows the component's, while
        // the file name and the PDF take this one.
        t.title = "Cellar inventory";
        report.setReportTemplate(std::move(t));
        QTemporaryDir dir;
        m_files.answers = {dir.filePath("out.pdf")};
        m_modal.scripts << [&](QDialog& dialog) {
            auto& preview = static_cast<PreviewWindow&>(dialog);
            QCOMPARE(preview.windowTitle(), QString("Print preview"));
            preview.saveAs(PreviewWindow::Format::Pdf);
            QCOMPARE(QFileInfo(m_files.lastDir).fileName(), QString("Cellar inventory 2026-12-20.pdf"));
            // A search that finds nothing takes the mark off the last match.
            auto* view = preview.findChild<QWidget*>("pageView");
            QVERIFY(preview.findNext("barolo"));
            QVERIFY(!static_cast<PageView*>(view)->highlightRect().isNull());
            QVERIFY(!preview.findNext("Chianti"));
            QVERIFY(static_cast<PageView*>(view)->highlightRect().isNull());
            preview.setZoom(PreviewWindow::ZoomMode::Percent, 150);
            preview.findChild<QToolButton*>("btnClose")->click();
        };
        // For the second preview, which must open at the 150 percent the first one was left at.
        m_modal.scripts << [&](QDialog& dialog) {
            auto& preview = static_cast<PreviewWindow&>(dialog);
            QCOMPARE(preview.zoom().mode, PreviewWindow::ZoomMode::Percent);
            QCOMPARE(preview.pixelsPerMm(), preview.logicalDpiX() / 25.4 * 1.5);
            preview.findChild<QToolButton*>("btnClose")->click();
        };
        report.prepareAndPreview();
        report.prepareAndPreview();
        // The clock is a local variable, so it has to be taken out before the test ends.
        Clock::install(nullptr);
        QCOMPARE(m_modal.shown.size(), 2);
        // The PDF's own title is the printout's (Qt writes it as UTF-16).
        const QByteArray pdf = exports::read(dir.filePath("out.pdf"));
        // Builds the title as big-endian UTF-16, a zero byte before each character: C becomes 00
        // 43. This holds for characters below 256, which is enough for this title.
        QByteArray utf16;
        for (QChar c : QString("Cellar inventory")) {
            utf16 += char(0);
            utf16 += char(c.unicode());
        }
        QVERIFY(pdf.contains(utf16) || pdf.contains("(Cellar inventory)"));
    }

    void plainTextKeepsColumnsAligned()
    {
        // Three columns whose texts vary in length, one too long for its box.
        MemoryDataSet data("Schede", {"Descrizione", "Anno", "Quantita"});
        data.addRow({QString("Barolo"), QString("2019"), 6.0});
        data.addRow({QString("Verdicchio dei Castelli di Jesi Classico Superiore Riserva"), QString("2021"), 120.0});
        // The empty year must still take up its column, or the number after it would move to the
        // left.
        data.addRow({QString("Gavi"), QString(""), 1234.0});
        Report report;
        report.setDataSets({&data});
        report.setReportTemplate(helpers::page(R"(<band type="masterData" y="0" height="6" dataSet="Schede"/>
            <text x="10" y="0" width="40" height="6" wrap="false">[Schede."Descrizione"]</text>
            <text x="50" y="0" width="15" height="6" wrap="false">[Schede."Anno"]</text>
            <text x="65" y="0" width="20" height="6" align="right" wrap="false">[Schede."Quantita"]</text>)"));
        const QStringList rows = toPlainText(report.prepare()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[0].startsWith("Barolo "), qPrintable(rows[0]));
        QVERIFY2(rows[1].contains(QString::fromUtf8("…")), qPrintable(rows[1])); // cut at its box, as printed
        // The first row sets the column in which the years of the other rows must start.
        const qsizetype year = rows[0].indexOf("2019");
        QCOMPARE(rows[1].indexOf("2021"), year);
        QCOMPARE(rows[0].size(), rows[2].size()); // numbers end in one column
        QCOMPARE(rows[1].size(), rows[2].size());
        QVERIFY(rows[2].endsWith("1234"));
    }

    void printingGoesThroughThePrinterDialog()
    {
        MemoryDataSet data("Schede", {"Descrizione"});
        for (int i = 1; i <= 60; ++i)
            data.addRow({QString("Wine %1").arg(i)});
        ReportComponent report;
        report.setDataSets({&data});
        report.setReportTemplate(helpers::page(R"(<band type="masterData" y="0" height="10" dataSet="Schede"/>
            <text x="10" y="0" width="100" height="10">[Schede."Descrizione"]</text>)"));
        QTemporaryDir dir;
        const QString printed = dir.filePath("printed.pdf");
        // The print dialog opens while this script is still running, so its script is queued from
        // in here, just before the click.
        m_modal.scripts << [&](QDialog& preview) {
            m_modal.scripts << [&](QDialog& dialog) {
                // What the user would choose: print to a file, pages 2 to 3.
                auto& printDialog = static_cast<QPrintDialog&>(dialog);
                // The printer is set after accept(), so that these choices are the last ones made
                // before printing.
                dialog.accept();
                printDialog.printer()->setOutputFileName(printed);
                printDialog.printer()->setPrintRange(QPrinter::PageRange);
                // Pages count from 1 here, so 2 to 3 means two pages of the printed file.
                printDialog.printer()->setFromTo(2, 3);
            };
            static_cast<PreviewWindow&>(preview).findChild<QToolButton*>("btnPrint")->click();
            m_modal.scripts << [](QDialog& dialog) { dialog.reject(); };
            static_cast<PreviewWindow&>(preview).print(); // cancelled in the dialog: nothing printed
        };
        report.prepareAndPreview();
        // The preview, the accepted print dialog and the cancelled one.
        QCOMPARE(m_modal.shown.size(), 3);
        QVERIFY(exports::pdfHasPages(exports::read(printed), 2));
    }

    void preparedFileRoundTripsAndRejectsBrokenFiles()
    {
        MemoryDataSet data("Schede", {"Descrizione"});
        // Accents, an ampersand and angle brackets: the file must escape them and give them back
        // unchanged.
        data.addRow({QString::fromUtf8("Château & <Dubois>")});
        Report report;
        report.setDataSets({&data});
        report.setReportTemplate(helpers::page("<band type='masterData' y='0' height='10' dataSet='Schede'/>"
                                               "<text x='10' y='0' width='100' height='10' fill='#eeeeee' frame='all' "
                                               "align='right'>[Schede.\"Descrizione\"]\nsecond line</text>"
                                               "<shape x='10' y='0' width='5' height='5' shape='ellipse'/>"));
        PreparedReport prepared = report.prepare();
        QTemporaryDir dir;
        writePreparedFile(prepared, dir.filePath("p.frp"));
        PreparedReport back = readPreparedFile(dir.filePath("p.frp"));
        QCOMPARE(back.pageCount(), 1);
        QCOMPARE(back.pages[0].items.size(), prepared.pages[0].items.size());
        QCOMPARE(back.pages[0].text(), prepared.pages[0].text());
        // Texts refer to fonts by number, so the list of fonts must come back in the same order.
        QCOMPARE(back.fonts, prepared.fonts);
        QByteArrayList broken;
        // One fault in each: a negative page width, a font number with no such font in the file,
        // an unknown format version, and text that is not XML.
        broken << "<preparedReport version='1'><page width='-5' height='10'/></preparedReport>";
        broken << "<preparedReport version='1'><page width='210' height='297'><text x='0' y='0' w='1' h='1' "
                  "font='3'/></page></preparedReport>";
        broken << "<preparedReport version='2'/>";
        broken << "garbage";
        for (const QByteArray& bad : std::as_const(broken)) {
            try {
                parsePreparedFile(bad, "bad.frp");
                QFAIL("no error");
            } catch (const AppError& e) {
                // The name passed to the parser must open the message, whichever check refused the
                // file.
                QVERIFY2(e.message().startsWith("Prepared report \"bad.frp\""), qPrintable(e.message()));
            }
        }
    }
};

ENOCELL_TEST(TestReportComponent)
#include "TestReportComponent.moc"
