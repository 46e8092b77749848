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
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>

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
        dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Codice","Descrizione","Anno","Quantita","Prezzo_acq")
                    VALUES ('C','2026-02-03','A1','Barolo','2016',10,20), ('C','2026-03-01','B1','Soave','2022',6,10))");
    }

    // The bars of the chart drawn now: label → value of the first set.
    static QList<QPair<QString, double>> bars(TfrmStatistiche& form)
    {
        QList<QPair<QString, double>> all;
        const auto* series = qobject_cast<QBarSeries*>(form.drawnChart()->series().value(0));
        if (!series)
            return all;
        const QBarSet* set = series->barSets().value(0);
        const QStringList labels =
            static_cast<QBarCategoryAxis*>(form.drawnChart()->axes(Qt::Horizontal).value(0))->categories();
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
        dialogs.answers << picture << run.dir.file("chart.pdf");
        FileDialogs::install(&dialogs);

        bool ran = false;
        run.modal.scripts << [&](QDialog& dialog) {
            auto& form = static_cast<TfrmStatistiche&>(dialog);
            ran = true;
            QCOMPARE(form.drawnChart()->title(), "Stock value by group");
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
            QTest::keyClick(form.selGruppo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(form.selGruppo->lineEdit(), Qt::Key_Delete);
            QTest::keyClicks(form.selGruppo->lineEdit(), "Rossi");
            QTest::keyClick(form.selGruppo->lineEdit(), Qt::Key_Return);
            QVERIFY(form.isVisible());
            QCOMPARE(bars(form), (QList<QPair<QString, double>>{{"Piemonte", 10}}));

            form.selGrafico->setCurrentIndex(int(TfrmStatistiche::Chart::MovementsPerMonth));
            QTest::keyClick(form.selGrafico, Qt::Key_Down); // the value over time
            const auto* line = qobject_cast<QLineSeries*>(form.drawnChart()->series().value(0));
            QVERIFY(line);
            QCOMPARE(line->points().size(), 24);
            QCOMPARE(line->points().at(22).y(), 200.0); // February 2026, after the load
            QCOMPARE(line->points().last().y(), 200.0);

            QTest::mouseClick(form.btnSalva, Qt::LeftButton);
            QTest::mouseClick(form.btnSalva, Qt::LeftButton);
            QTest::mouseClick(form.btnChiudi, Qt::LeftButton);
        };
        menu_clicks::click(run.main(), "Statistiche1");
        FileDialogs::install(nullptr);
        QVERIFY(ran);
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        QCOMPARE(dialogs.saveCalls, 2);
        QCOMPARE(dialogs.lastDir, run.dir.dataDir());

        QImage saved(picture + ".png");
        QVERIFY(!saved.isNull());
        QVERIFY(saved.width() > 400 && saved.height() > 300);
        QFile pdf(run.dir.file("chart.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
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
            QVERIFY(form.isVisible());
            QTest::keyClick(&form, Qt::Key_Escape);
        };
        run.main().findChild<QAction*>("Statistiche1")->trigger();
        FileDialogs::install(nullptr);
        QCOMPARE(run.box.shown.size(), 1);
        QVERIFY2(run.box.texts().first().contains("no-such-folder/chart.png"), qPrintable(run.box.texts().first()));
        QVERIFY(!QFile::exists(run.dir.file("no-such-folder")));
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
