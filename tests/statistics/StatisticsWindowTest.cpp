/*
 * Drives the statistics window end to end inside a started program and checks the charts it draws,
 * the files it saves and what it says when a save fails. Each test starts its own program on the
 * chosen engine, queues a script for the modal window, then triggers the menu action; the script
 * does the checks while the window is open and closes it. What outlives the window, such as saved
 * files, message boxes and dialog calls, is checked afterwards. File names come from scripted
 * answers installed in place of the file dialog, which have to be queued before the save button is
 * clicked.
 */
#include "MenuClicks.h"
#include "RunningProgram.h"
#include "TestMain.h"

#include "os/FileDialogs.h"
#include "statistics/StatisticheForm.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <cmath>

// The statistics window as a person uses it: opened from the menu, a chart
// chosen, a criterion typed, the chart saved through the file dialog.
class StatisticsWindowTest : public QObject {
    Q_OBJECT

    static void seed(TempDataDir& dir)
    {
        addCard(dir, {{"Codice", "A1"},
                      {"Descrizione", "Barolo"},
                      {"Anno", "2016"},
                      {"Gruppo", "Rossi"},
                      {"Regione", "Piemonte"},
                      {"Quantita", 10},
                      {"Prezzo_Acq", 20}});
        addCard(dir, {{"Codice", "B1"},
                      {"Descrizione", "Soave"},
                      {"Anno", "2022"},
                      {"Gruppo", "Bianchi"},
                      {"Regione", "Veneto"},
                      {"Quantita", 6},
                      {"Prezzo_Acq", 10}});
        // The two loads match the stock on the cards, 10 Barolo at 20 in February and 6 Soave at
        // 10 in March, so the charts drawn from cards and those drawn from movements can be
        // checked against the same figures.
        dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Codice","Descrizione","Anno","Quantita","Prezzo_acq")
                    VALUES ('C','2026-02-03','A1','Barolo','2016',10,20), ('C','2026-03-01','B1','Soave','2022',6,10))");
    }

    // The bars of the chart drawn now: label → value of the first set.
    static QList<QPair<QString, double>> bars(TfrmStatistiche& form)
    {
        // An empty list comes back both when the chart has no series and when its first series is
        // not a bar series, so a filter that matches nothing reads as no bars.
        QList<QPair<QString, double>> all;
        const auto* series = qobject_cast<QBarSeries*>(form.drawnChart()->series().value(0));
        if (!series)
            return all;
        const QBarSet* set = series->barSets().value(0);
        const QStringList labels =
            static_cast<QBarCategoryAxis*>(form.drawnChart()->axes(Qt::Horizontal).value(0))->categories();
        // A value without a matching category gets an empty label instead of an out-of-range
        // access, and the comparison then fails visibly.
        for (int i = 0; i < set->count(); ++i)
            all << qMakePair(labels.value(i), set->at(i));
        return all;
    }

    const bool m_onServer;

public:
    explicit StatisticsWindowTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void opensByTheMenuSwitchesChartsAndSavesAPicture()
    {
        RunningProgram run(seed, {}, m_onServer);
        run.main().show();
        run.main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.main()));
        ScriptedFileDialogs dialogs;
        const QString picture = run.dir.file("chart"); // no ending: a PNG
        // One answer for each of the two clicks on the save button further down.
        dialogs.answers << picture << run.dir.file("chart.pdf");
        FileDialogs::install(&dialogs);

        // Set inside the script, because checks that never ran would otherwise pass unnoticed.
        bool ran = false;
        run.modal.scripts << [&](QDialog& dialog) {
            auto& form = static_cast<TfrmStatistiche&>(dialog);
            ran = true;
            QCOMPARE(form.drawnChart()->title(), "Stock value by group");
            // Quantity times purchase price: 6 × 10 = 60 for Bianchi and 10 × 20 = 200 for Rossi.
            QCOMPARE(bars(form), (QList<QPair<QString, double>>{{"Bianchi", 60}, {"Rossi", 200}}));

            // The chart list by the keyboard: the second entry.
            form.selGrafico->setFocus();
            QTest::keyClick(form.selGrafico, Qt::Key_Down);
            QCOMPARE(form.chart(), TfrmStatistiche::Chart::BottlesByRegion);
            QCOMPARE(bars(form), (QList<QPair<QString, double>>{{"Piemonte", 10}, {"Veneto", 6}}));

            // A group typed and ended with Enter narrows the chart and leaves
            // the window open; Tab goes there from the chart list.
            QTest::keyClick(form.selGrafico, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form.selGruppo);
            // A criterion is compared as typed: "rossi" is no group of these cards.
            QTest::keyClicks(form.selGruppo->lineEdit(), "rossi");
            QTest::keyClick(form.selGruppo->lineEdit(), Qt::Key_Return);
            QCOMPARE(form.selGruppo->currentText(), QStringLiteral("rossi"));
            QVERIFY(bars(form).isEmpty());
            // Select all and delete first, or the new text would be added to the "rossi" still in
            // the field.
            QTest::keyClick(form.selGruppo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(form.selGruppo->lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(form.selGruppo->lineEdit(), "Rossi");
            QTest::keyClick(form.selGruppo->lineEdit(), Qt::Key_Return);
            QVERIFY(form.isVisible());
            // Veneto is gone because its only card, Soave, belongs to Bianchi.
            QCOMPARE(bars(form), (QList<QPair<QString, double>>{{"Piemonte", 10}}));

            // The enum value serves as the list index, so the order of the list has to follow the
            // enum; one key down then reaches the next chart.
            form.selGrafico->setCurrentIndex(int(TfrmStatistiche::Chart::MovementsPerMonth));
            QTest::keyClick(form.selGrafico, Qt::Key_Down); // the value over time
            const auto* line = qobject_cast<QLineSeries*>(form.drawnChart()->series().value(0));
            QVERIFY(line);
            // One point a month, ending with the fixed clock's month: index 23 is March 2026 and
            // index 22 is February.
            QCOMPARE(line->points().size(), 24);
            QCOMPARE(line->points().at(22).y(), 200.0); // February 2026, after the load
            // Still 200 and not 260: the group Rossi stays typed across the change of chart, so
            // the Soave loaded on 1 March, 6 × 10 = 60, is left out.
            QCOMPARE(line->points().last().y(), 200.0);

            QTest::mouseClick(form.btnSalva, Qt::LeftButton);
            QTest::mouseClick(form.btnSalva, Qt::LeftButton);
            QTest::mouseClick(form.btnChiudi, Qt::LeftButton);
        };
        menu_clicks::click(run.main(), "Statistiche1");
        // The installed pointer refers to a local object, so it is taken back before the test
        // returns.
        FileDialogs::install(nullptr);
        QVERIFY(ran);
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        QCOMPARE(dialogs.saveCalls, 2);
        // The name proposed: the chart's title and the day.
        QCOMPARE(dialogs.lastDir, QDir(run.dir.dataDir()).filePath("Value of the cellar over time 2026-03-10.png"));

        QImage saved(picture + ".png");
        QVERIFY(!saved.isNull());
        QVERIFY(saved.width() > 400 && saved.height() > 300);
        QFile pdf(run.dir.file("chart.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The content is checked as well as the name, since an image written under a .pdf name
        // would also open here.
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }

    // Counts and values are whole: the value axis ticks whole numbers at any
    // scale, and a chart without figures says so instead of an empty frame.
    void axesTickWholeNumbersAndAnEmptyChartSaysSo()
    {
        // Only Barolo has a due date and only Soave has a price, so exactly one wine is due while
        // the bottle count runs to hundreds.
        const auto seedDue = [](TempDataDir& dir) {
            addCard(dir, {{"Codice", "A1"}, {"Descrizione", "Barolo"}, {"Quantita", 3}, {"Scadenza", "2028-01-01"}});
            addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Soave"}, {"Quantita", 900}, {"Prezzo_Acq", 7.5}});
        };
        for (const bool empty : {true, false}) {
            // The type is spelled out because an empty function and a lambda have no common type
            // for the conditional; the empty one adds no cards.
            RunningProgram run(empty ? std::function<void(TempDataDir&)>{} : seedDue, {}, m_onServer);
            run.modal.scripts << [&](QDialog& dialog) {
                auto& form = static_cast<TfrmStatistiche&>(dialog);
                for (int chart = 0; chart < form.selGrafico->count(); ++chart) {
                    form.selGrafico->setCurrentIndex(chart);
                    const auto* axis = qobject_cast<QValueAxis*>(form.drawnChart()->axes(Qt::Vertical).value(0));
                    QVERIFY(axis);
                    const QString where = form.drawnChart()->title() + (empty ? " (empty)" : "");
                    // A value equal to its own floor is whole. The maximum has to lie above the
                    // minimum even without figures, so that the axis still spans a range.
                    QVERIFY2(axis->tickType() == QValueAxis::TicksDynamic && axis->tickInterval() >= 1
                                 && axis->tickInterval() == std::floor(axis->tickInterval())
                                 && axis->min() == std::floor(axis->min()) && axis->max() > axis->min(),
                             qPrintable(where));
                    if (empty)
                        QCOMPARE(form.noFiguresText(), "No figures for this chart");
                    const auto* categories = static_cast<QBarCategoryAxis*>(
                        form.drawnChart()->axes(Qt::Horizontal).value(0));
                    // Labels have to be drawn in full, not cut short with dots.
                    QVERIFY2(!categories->truncateLabels(), qPrintable(where));
                }
                if (!empty) {
                    // One wine due in 2028: ticks one apart, not fifths.
                    form.selGrafico->setCurrentIndex(int(TfrmStatistiche::Chart::WinesDue));
                    const auto* axis = qobject_cast<QValueAxis*>(form.drawnChart()->axes(Qt::Vertical).value(0));
                    QCOMPARE(axis->tickInterval(), 1.0);
                    QCOMPARE(axis->max(), 1.0);
                    QCOMPARE(form.noFiguresText(), "");
                    // 900 bottles by type: round steps up to a round top.
                    form.selGrafico->setCurrentIndex(int(TfrmStatistiche::Chart::BottlesByType));
                    axis = qobject_cast<QValueAxis*>(form.drawnChart()->axes(Qt::Vertical).value(0));
                    // 900 is rounded up to 1000, which steps of 200 divide into five equal parts.
                    QCOMPARE(axis->max(), 1000.0);
                    QCOMPARE(axis->tickInterval(), 200.0);
                }
                QTest::mouseClick(form.btnChiudi, Qt::LeftButton);
            };
            run.main().findChild<QAction*>("Statistiche1")->trigger();
        }
    }

    void aFileThatCannotBeWrittenIsSaidAndNothingElseChanges()
    {
        RunningProgram run(seed, {}, m_onServer);
        ScriptedFileDialogs dialogs;
        dialogs.answers << run.dir.file("no-such-folder/chart.png");
        FileDialogs::install(&dialogs);
        run.modal.scripts << [](QDialog& dialog) {
            auto& form = static_cast<TfrmStatistiche&>(dialog);
            QTest::mouseClick(form.btnSalva, Qt::LeftButton);
            // A failed save leaves the window open; only the Escape that follows closes it.
            QVERIFY(form.isVisible());
            QTest::keyClick(&form, Qt::Key_Escape);
        };
        run.main().findChild<QAction*>("Statistiche1")->trigger();
        FileDialogs::install(nullptr);
        QCOMPARE(run.box.shown.size(), 1);
        QVERIFY2(run.box.texts().first().contains("no-such-folder/chart.png"), qPrintable(run.box.texts().first()));
        // The missing folder is not created on the way to the failed save.
        QVERIFY(!QFile::exists(run.dir.file("no-such-folder")));
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
