#include "RunningProgram.h"
#include "TestMain.h"

#include "cards/EnocellForm.h"
#include "info/InfoForm.h"
#include "info/SplashForm.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "movements/JournalForm.h"
#include "movements/JournalModel.h"
#include "printing/SelezioneForm.h"
#include "widgets/CommonCreation.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>

// Run on a 144 dpi screen with Qt's own scaling off (the test's environment
// says so): every window scales itself and its placed controls by 1.5 when
// it is created.
class ScalingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY2(screen && qRound(screen->logicalDotsPerInch()) == 144 && screen->devicePixelRatio() == 1.0,
                 "needs the 144 dpi screen of the test's environment");
    }

    void everyWindowIsScaledAtCreation()
    {
        RunningProgram run;
        QVERIFY2(run.startMessages.isEmpty(), qPrintable(run.startMessages.join('\n')));
        const Program& p = *run.program;
        TSplashForm splash; // gone once the start is over
        const struct {
            QWidget* window;
            QSize designed;
        } windows[] = {
            {p.MainForm, {708, 359}},         {&splash, {313, 271}},    {p.frmEnocell, {641, 461}},
            {p.ManutenzioneForm, {226, 282}}, {p.frmInOut, {406, 306}}, {p.SelezioneForm, {277, 243}},
            {p.frmInfo, {295, 196}},
        };
        for (const auto& [window, designed] : windows) {
            QVERIFY(window);
            const QSize expected(qRound(designed.width() * 1.5), qRound(designed.height() * 1.5));
            QVERIFY2(window->size() == expected, qPrintable(QStringLiteral("%1 is %2 x %3, not %4 x %5")
                                                                .arg(window->objectName())
                                                                .arg(window->width())
                                                                .arg(window->height())
                                                                .arg(expected.width())
                                                                .arg(expected.height())));
        }
    }

    // The journal's columns follow the larger font: the codes, kinds and
    // prices whole, and the name the widest, at the width it opens with.
    void journalColumnsFollowTheFont()
    {
        RunningProgram run;
        TfrmGiornale& journal = *run.program->frmGiornale;
        journal.show();
        QCoreApplication::processEvents();
        const QHeaderView* header = journal.journalGrid->horizontalHeader();
        const QFontMetrics metrics = journal.journalGrid->fontMetrics();
        const int name = header->sectionSize(data::JournalView::Name);
        QVERIFY(name >= 45 * metrics.averageCharWidth());
        for (int c = 0; c < data::JournalView::ColumnCount; ++c) {
            if (c == data::JournalView::Name)
                continue;
            QVERIFY(header->sectionSize(c) < name);
            QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c));
            for (const QString& text : journal.model()->widestTexts(c))
                QVERIFY2(metrics.horizontalAdvance(text) < header->sectionSize(c), qPrintable(text));
        }
        journal.close();
    }

    // Controls placed by position, not by a layout, move and grow with it.
    void placedControlsAreScaled()
    {
        RunningProgram run;
        const Program& p = *run.program;
        QCOMPARE(p.SelezioneForm->incarta->geometry(), QRect(12, 155, 189, 30)); // placed at (8, 103, 126, 20)
        QCOMPARE(p.SelezioneForm->confirmButton->geometry(), QRect(141, 275, 134, 38));
        QCOMPARE(p.frmInfo->findChild<QWidget*>("OKButton")->geometry(), QRect(164, 248, 116, 41));
        // The main window's banner, 700 x 41 at design, with it.
        QCOMPARE(p.MainForm->findChild<QWidget*>("Image1")->sizeHint(), QSize(1050, 62));
    }
};

ENOCELL_TEST(ScalingTest)
#include "ScalingTest.moc"
