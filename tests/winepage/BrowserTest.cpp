/*
 * Fills a small cellar, serves its page on a local port and has headless Chromium load it, once to
 * dump the DOM and then once per view for a screenshot. The server lives in the test's own
 * process, so the wait for the browser has to keep the event loop turning or the page would never
 * be answered. The dump is checked for its sections and their order, the pictures for their width
 * and for having enough colours to be more than a blank sheet.
 */
#include "OpenCellar.h"
#include "TestMain.h"

#include "winepage/PageSource.h"
#include "winepage/WineListServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The page as a real browser shows it: Debian's Chromium, headless, reading
// it from this process's server (whose events go on meanwhile).
class WinePageBrowserTest : public QObject {
    Q_OBJECT

    QString m_chromium = QStringLiteral("/usr/bin/chromium");

    // Runs Chromium on `arguments` and returns what it wrote on its output.
    QByteArray chromium(const QStringList& arguments, const QTemporaryDir& profile)
    {
        QStringList flags{"--headless",
                          "--disable-gpu",
                          "--no-first-run",
                          "--disable-background-networking",
                          "--disable-component-update",
                          "--disable-sync",
                          "--hide-scrollbars",
                          "--user-data-dir=" + profile.path()};
        // Chromium refuses to start as root with its sandbox on, as in many containers.
        if (geteuid() == 0)
            flags << "--no-sandbox";
        QProcess browser;
        browser.start(m_chromium, flags + arguments);
        // Waits by running events, not with waitForFinished(), which would block this thread and
        // with it the server the browser is reading from.
        if (!browser.waitForStarted(10000))
            return {};
        (void)QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 45000);
        // A browser still running after 45 seconds is killed, and what it wrote until then is
        // returned; the caller's checks decide whether that is enough.
        if (browser.state() != QProcess::NotRunning) {
            browser.kill();
            browser.waitForFinished(5000);
        }
        return browser.readAllStandardOutput();
    }

    static int colours(const QImage& image)
    {
        // Looks at every third pixel both ways, which is plenty to tell a drawn page from an empty
        // one: a 390 by 900 shot gives 130 × 300 = 39000 samples.
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                seen.insert(image.pixel(x, y));
        return int(seen.size());
    }

private slots:
    void pageReadsAtAPhonesAndADesktopsWidth()
    {
        // Without the browser the test is skipped and not failed, so the suite still runs on a
        // machine that lacks it.
        if (!QFileInfo(m_chromium).isExecutable())
            QSKIP("Chromium is not installed (apt-get install chromium): the page is not looked at in a browser");
        OpenCellar cellar([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barolo Cannubi"},
                          {"Tipologia", "Rosso"},
                          {"Quantita", 3},
                          {"Incarta", true},
                          {"Prezzo_Ven", 76.0},
                          {"Prezzo_Bic", 12.0},
                          {"Anno", "2016"},
                          {"Produttore", "Borgogno"},
                          {"Regione", "Piemonte"}});
            addCard(dir, {{"Descrizione", "Franciacorta Brut"},
                          {"Tipologia", "Spumante"},
                          {"Quantita", 3},
                          {"Incarta", true},
                          {"Prezzo_Ven", 48.0}});
        });
        winepage::PageSource pages(cellar.context.database(), cellar.context.translationTable(),
                                   cellar.context.dataDir());
        winepage::WineListServer server(pages);
        // Port 0 lets the system pick a free port, so the address can be read only after the
        // start.
        server.startOn(QHostAddress::LocalHost, 0);
        const QString url = server.url();
        QTemporaryDir profile, shots;

        // The page as the browser built it, scripts or not.
        const QByteArray dom = chromium({"--dump-dom", url + "it"}, profile);
        QVERIFY2(dom.contains("<h2>Bollicine</h2>") && dom.contains("<h2>Vini rossi</h2>"), dom.left(400).constData());
        // Barolo was added first, yet must come second: the page goes by section, not by the order
        // of the cards.
        QVERIFY(dom.indexOf("Franciacorta Brut") < dom.indexOf("Barolo Cannubi"));

        // The path is appended to an address that ends in a slash, so "" opens the start page in
        // English and "it" the Italian one.
        const struct {
            const char* name;
            int width, height;
            const char* path;
        } views[] = {{"phone-en", 390, 900, ""}, {"desktop-it", 1280, 800, "it"}};
        for (const auto& view : views) {
            const QString file = shots.filePath(QString(view.name) + ".png");
            chromium({QString("--window-size=%1,%2").arg(view.width).arg(view.height), "--screenshot=" + file,
                      url + view.path},
                     profile);
            const QImage shot(file);
            QVERIFY2(!shot.isNull(), view.name);
            QCOMPARE(shot.width(), view.width);
            // The page drew something: its heading, its wine-red lines, its texts.
            QVERIFY2(colours(shot) > 20, view.name);
            // The shots' folder is deleted when the test ends; this variable names a folder where
            // copies stay for a person to look at.
            if (!qEnvironmentVariableIsEmpty("ENOCELL_KEEP_SCREENSHOTS"))
                QFile::copy(
                    file, QDir(qEnvironmentVariable("ENOCELL_KEEP_SCREENSHOTS")).filePath(QFileInfo(file).fileName()));
        }
    }
};

ENOCELL_TEST(WinePageBrowserTest)
#include "BrowserTest.moc"
