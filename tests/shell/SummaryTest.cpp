#include "RunningProgram.h"
#include "StatementTrace.h"
#include "TestMain.h"

#include "cards/EnocellForm.h"
#include "printing/SelezioneForm.h"
#include "shell/Pictures.h"
#include "shell/SummaryPanel.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>

namespace {

// The fixed clock's day is 2026-03-10: due within 90 days is by 2026-06-08.
void seed(TempDataDir& dir)
{
    addCard(dir, {{"Codice", "A1"},
                  {"Descrizione", "Barolo"},
                  {"Quantita", 2},
                  {"Scorta", 6},
                  {"Prezzo_Acq", 10},
                  {"Scadenza", "2026-04-09"}});
    addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Soave"}, {"Quantita", 12}, {"Scorta", 6}, {"Prezzo_Acq", 5}});
    // No bottles left: under its level, but nothing is due.
    addCard(dir,
            {{"Codice", "C1"}, {"Descrizione", "Chianti"}, {"Quantita", 0}, {"Scorta", 3}, {"Scadenza", "2026-03-20"}});
    addCard(dir, {{"Codice", "D1"}, {"Descrizione", "Lambrusco"}, {"Quantita", 4}, {"Scadenza", "2026-09-26"}});
    for (int day = 1; day <= 6; ++day)
        dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Descrizione","Anno","Quantita") VALUES (?,?,?,?,?))",
                 {day % 2 ? "C" : "S", QString("2026-03-0%1").arg(day), QString("Wine %1").arg(day), "2020",
                  day % 2 ? 6 : -day});
}

void seedInItalian(TempDataDir& dir)
{
    seed(dir);
    QFile::remove(dir.file("language.ini"));
    QVERIFY(QFile::copy(dir.file("italiano.lng"), dir.file("language.ini")));
}

void showAndSettle(TMainForm& main)
{
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCoreApplication::processEvents(); // the summary is read once the window is idle
}

}

// The cellar at a glance on the main window: the figures of the cellar, each
// a way into the window or printout behind it, kept up to date.
class SummaryTest : public QObject {
    Q_OBJECT
    const bool m_onServer;

public:
    explicit SummaryTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void showsTheCellarsFiguresAndFollowsChanges()
    {
        RunningProgram run(seed, {}, m_onServer);
        showAndSettle(run.main());
        const QStringList lines = run.main().summary->lines();
        const QStringList expected{"The cellar at a glance",
                                   "4 wine cards, 18 bottles",
                                   "Stock value: " + QLocale().toString(80.0, 'f', 2),
                                   "Under their reorder level: 2",
                                   "Due within 90 days: 1",
                                   "Last movements"};
        QCOMPARE(lines.mid(0, 6), expected);
        // The latest five, the latest first: an unload counts its bottles.
        QCOMPARE(lines.size(), 11);
        QVERIFY2(lines.at(6).endsWith("Unload 6   Wine 6 2020"), qPrintable(lines.at(6)));
        QVERIFY2(lines.at(7).endsWith("Load 6   Wine 5 2020"), qPrintable(lines.at(7)));
        QVERIFY2(lines.at(10).contains("Wine 2 2020"), qPrintable(lines.at(10)));

        // Activated again with nothing changed, the window shows the
        // figures it holds without reading them again.
        if (!m_onServer) {
            StatementTrace trace(run.main().context().database());
            QEvent activated(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&run.main(), &activated);
            QCoreApplication::processEvents();
            QCOMPARE(trace.readsAndWrites(), QStringList());
            QCOMPARE(run.main().summary->lines(), lines);
        }

        // A click on the cards opens the card window; what was stored
        // meanwhile shows once it is closed.
        run.modal.scripts << [&](QDialog& dialog) {
            QVERIFY(qobject_cast<TfrmEnocell*>(&dialog));
            run.dir.exec(R"(UPDATE "Schede" SET "Quantita" = 20 WHERE "Codice" = 'B1')");
            dialog.reject();
        };
        auto* cards = run.main().summary->findChild<QLabel*>("lnkSchede");
        QTest::mouseClick(cards, Qt::LeftButton, {}, QPoint(4, cards->height() / 2));
        QCOMPARE(run.modal.shown.size(), 1);
        showAndSettle(run.main());
        QCOMPARE(run.main().summary->lines().at(1), "4 wine cards, 26 bottles");
    }

    // A correction of the stock reads as the journal window has it, with the
    // sign of its quantity, not as a purchase or a sale.
    void anAdjustmentReadsAsOneWithItsSign()
    {
        for (const bool italian : {false, true}) {
            RunningProgram run(italian ? seedInItalian : seed, {}, m_onServer);
            run.dir.exec(R"(INSERT INTO "Giornale" ("Causale","Data","Descrizione","Anno","Quantita","Rettifica")
                            VALUES ('C','2026-03-07','Found',NULL,2,1), ('S','2026-03-08','Broken','2019',-3,1))");
            showAndSettle(run.main());
            const QStringList lines = run.main().summary->lines();
            const QString adjustment = italian ? "Rettifica" : "Adjustment";
            const QString load = italian ? "Carico" : "Load";
            QVERIFY2(lines.at(6).endsWith(adjustment + " " + QLocale().negativeSign() + "3   Broken 2019"),
                     qPrintable(lines.at(6)));
            QVERIFY2(lines.at(7).endsWith(adjustment + " " + QLocale().positiveSign() + "2   Found"),
                     qPrintable(lines.at(7)));
            QVERIFY2(lines.at(9).endsWith(load + " 6   Wine 5 2020"), qPrintable(lines.at(9)));
        }
    }

    // Each figure's link opens its printout's selection, the printout the
    // catalogue names for it.
    void aFiguresLinkOpensItsPrintout()
    {
        RunningProgram run(seed, {}, m_onServer);
        showAndSettle(run.main());
        for (const char* link : {"lnkValore", "lnkSottoscorta", "lnkScadenze"}) {
            QString page;
            run.modal.scripts << [&](QDialog& dialog) {
                auto* selection = qobject_cast<TSelezioneForm*>(&dialog);
                QVERIFY2(selection, link);
                page = selection->activePage();
                dialog.reject();
            };
            auto* label = run.main().summary->findChild<QLabel*>(link);
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
            QCOMPARE(page, "ENOCELL");
            QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        }
        QCOMPARE(run.modal.shown.size(), 3);
    }

    // At the window's design size the summary stands whole above the banner,
    // in either language.
    void fitsTheDesignSize()
    {
        for (const bool italian : {false, true}) {
            RunningProgram run(italian ? seedInItalian : seed, {}, m_onServer);
            run.main().resize(708, 359);
            showAndSettle(run.main());
            const QWidget* panel = run.main().summary;
            const QWidget* banner = run.main().vendorBanner;
            const QRect area = panel->parentWidget()->rect();
            QVERIFY2(area.contains(panel->geometry()) && panel->geometry().bottom() < banner->geometry().top(),
                     qPrintable(QString("%1: %2,%3 %4x%5 over %6x%7, banner at %8")
                                    .arg(italian ? "Italian" : "English")
                                    .arg(panel->x())
                                    .arg(panel->y())
                                    .arg(panel->width())
                                    .arg(panel->height())
                                    .arg(area.width())
                                    .arg(area.height())
                                    .arg(banner->y())));
            for (const QLabel* label : panel->findChildren<QLabel*>())
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            if (italian)
                QCOMPARE(run.main().summary->lines().first(), "La cantina in breve");
        }
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(SummaryTest)
#include "SummaryTest.moc"
