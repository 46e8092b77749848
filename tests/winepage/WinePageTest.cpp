/*
 * Serves the wine list page from a seeded cellar over real local sockets and checks what guests
 * get, what is refused and how the program switches the page on. A PageSource makes the page from
 * the database and counts its readings; a WineListServer hands it out through a listener that
 * limits connections. Client and server share one thread, so waits must run the event loop. Time
 * limits follow the cellar's clock, which the tests move by hand before calling sweep(). The last
 * class works through the menu, the dialogs and the stored settings instead of a server of its
 * own.
 */
#include "../printing/PrintTesting.h"
#include "BarcodeReader.h"
#include "OpenCellar.h"
#include "PageClient.h"
#include "TestMain.h"

#include "data/WineListSettings.h"
#include "db/Query.h"
#include "movements/StockMovement.h"
#include "shell/CommandLine.h"
#include "winepage/PageSource.h"
#include "winepage/WineListServer.h"

#include "core/Errors.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>

using page_client::get;
using page_client::send;

namespace {

// The first six cards are on the list with stock and belong on the page; the last two each miss
// one of the conditions. Purchase price, supplier, notes and tasting text are filled in on every
// card so that a test can prove they stay off the page.
void seedWines(TempDataDir& dir)
{
    auto card = [&dir](const char* name, const char* vintage, const char* type, double stock, bool onList, double price,
                       double glass = 0) {
        addCard(dir, {{"Descrizione", name},
                      {"Anno", vintage},
                      {"Tipologia", type},
                      {"Quantita", stock},
                      {"Incarta", onList},
                      {"Prezzo_Ven", price},
                      {"Prezzo_Bic", glass},
                      {"Prezzo_Acq", 3.33},
                      {"Produttore", "Cantina Rossi & Figli"},
                      {"Regione", "Piemonte"},
                      {"Fornitore", "Enodistribuzione Nord"},
                      {"Note", "scaffale segreto"},
                      {"Degustazione", "note di viola"}});
    };
    card("Barolo Cannubi", "2016", "Rosso fermo", 4, true, 76.0, 12.0);
    card("Soave Classico", "2022", "Bianco", 3, true, 24.5);
    // The angle brackets must reach the page escaped, and "White" beside "Bianco" gives a type
    // written in English next to one in Italian.
    card("Chablis <Premier Cru>", "2021", "White", 2, true, 41.0);
    // One bottle only, so a single unload sells it out.
    card("Franciacorta Brut", "", "spumante", 1, true, 48.25, 9.0);
    // "Orange" is expected as a section title of its own on the page.
    card("Vitovska", "2020", "Orange", 1, true, 33.0);
    // Neither vintage nor type: the wine must still be listed.
    card("Vino della casa", "", "", 9, true, 14.0, 4.0);
    // On the list but without stock.
    card("Amarone Riserva", "2015", "Rosso fermo", 0, true, 120.0);
    // In stock but not on the list.
    card("Lambrusco Sorbara", "2023", "Rosso fermo", 5, false, 15.0);
}

// The page served from a cellar open as the program opens it.
struct Serving {
    // The server keeps working from the page source, so pages is declared before server: it is
    // built first and destroyed last. Swapping the two members would break both.
    explicit Serving(OpenCellar& cellar, winepage::ConnectionLimits limits = {})
        : pages(cellar.context.database(), cellar.context.translationTable(), cellar.context.dataDir()),
          server(pages, limits)
    {
        server.startOn(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server.port(); }
    winepage::PageSource pages;
    winepage::WineListServer server;
};

QStringList namesOnThePage(quint16 port)
{
    // Asks the server anew on each call, so a call is also a guest's visit that may make the page
    // be read again. The names are unescaped to compare with the database's plain text:
    // "&lt;Premier Cru&gt;" becomes "<Premier Cru>".
    const page_client::Reply r = get(port, "/");
    static const QRegularExpression name(QStringLiteral("<span class=\"name\">(.*?)</span>"));
    QStringList names;
    auto it = name.globalMatch(QString::fromUtf8(r.body));
    while (it.hasNext())
        names << page_client::unescaped(it.next().captured(1));
    return names;
}

}

// The page lists what the printed wine list lists, on either engine, and
// follows the cellar as it changes.
class WinePageEntriesTest : public QObject {
    Q_OBJECT
public:
    // The flag chooses the database engine for the cellars of this class; the tests themselves are
    // the same for both.
    explicit WinePageEntriesTest(bool onServer) : m_onServer(onServer) {}

private:
    bool m_onServer;

private slots:
    void pageEqualsThePrintoutAndTheCellar()
    {
        RunningProgram running(seedWines, {}, m_onServer);
        printing_test::Preview printed;
        // Scripts are set before the trigger, as the dialogs open while it runs: the first script
        // confirms the print dialog, the second captures the preview's lines.
        running.modal.scripts = {printing_test::confirm(), printing_test::capture(printed, running.main())};
        printing_test::printEntry(running.main(), 2)->trigger();
        QVERIFY(printed.shown);

        CellarContext& context = running.main().context();
        winepage::PageSource pages(context.database(), context.translationTable(), context.dataDir());
        winepage::WineListServer server(pages);
        server.startOn(QHostAddress::LocalHost, 0);
        const page_client::Reply page = get(server.port(), "/");
        QCOMPARE(page.status, 200);
        const QStringList onPage = page_client::entries(page.body);
        // The printout's lines that are a section, a wine or a price of the
        // page's, in the printout's order: the page's sequence exactly.
        QStringList printedEntries;
        // Keeps only the printed lines that equal some entry of the page, in printed order.
        // Comparing the result with the page then fails on an entry the printout lacks, on one
        // repeated a different number of times and on a different order, while lines found on
        // paper alone are passed over.
        for (const QString& line : std::as_const(printed.lines))
            if (onPage.contains(line))
                printedEntries << line;
        QCOMPARE(printedEntries, onPage);
        QVERIFY(onPage.contains("Red wines") && onPage.contains("Orange") && onPage.contains("Chablis <Premier Cru>"));

        // The cards on the list with stock, as the cellar's SQL reads them.
        db::Query q(context.database());
        // The two conditions are written out here in SQL, so the page is checked against the data
        // and not against the program's own reading of it.
        q.setSql(R"(SELECT "Descrizione" FROM "Schede" WHERE "Incarta" = ? AND "Quantita" > 0)", {true});
        q.open();
        QStringList inStock;
        for (int r = 0; r < q.rowCount(); ++r)
            inStock << q.text(r, 0);
        QStringList names = namesOnThePage(server.port());
        // The query sets no order and the page goes by section, so both are sorted and only the
        // names and their number count.
        std::sort(inStock.begin(), inStock.end());
        std::sort(names.begin(), names.end());
        QCOMPARE(names, inStock);
        // Only the list's columns reach guests.
        for (const char* hidden : {"3.33", "3,33", "Enodistribuzione", "segreto", "viola", "Lambrusco", "Amarone"})
            QVERIFY2(!page.body.contains(hidden), hidden);
    }

    void soldOutWineLeavesThePage()
    {
        OpenCellar cellar(seedWines, m_onServer);
        Serving serving(cellar);
        QVERIFY(namesOnThePage(serving.port()).contains("Franciacorta Brut"));
        // The last bottle sold here, through the program's own movement.
        db::Table& cards = cellar.context.cards();
        // The movement itself names no wine: it is recorded on the card the table stands on, so
        // the card has to be found first.
        QVERIFY(cards.locate("Descrizione", "Franciacorta Brut"));
        StockMovement unload;
        unload.kind = StockMovement::Kind::Unload;
        unload.quantity = 1;
        unload.salePrice = 48.25;
        unload.day = 46090;
        unload.record(cards, cellar.context.journal());
        QVERIFY(!namesOnThePage(serving.port()).contains("Franciacorta Brut"));
        // The last Barolo sold by another terminal: gone once its notice came.
        const int readings = serving.pages.readings();
        // Changes the row past the program's own movements, and the call is given the open
        // database so that the change is noticed there before the page is asked for again.
        cellar.dir.execSeenBy(cellar.context.database(),
                              R"(UPDATE "Schede" SET "Quantita" = 0 WHERE "Descrizione" = ?)", {"Barolo Cannubi"});
        QVERIFY(!namesOnThePage(serving.port()).contains("Barolo Cannubi"));
        // Nothing changed since: the page is not made again.
        namesOnThePage(serving.port());
        // The count was taken after the last fetch before the update. Two fetches followed, and
        // only the first found something changed, hence one reading more and not two.
        QCOMPARE(serving.pages.readings(), readings + 1);
    }

    void otherLanguageIsALinkAway()
    {
        OpenCellar cellar(seedWines, m_onServer);
        Serving serving(cellar);
        const page_client::Reply english = get(serving.port(), "/");
        QVERIFY(english.body.contains("<html lang=\"en\">"));
        QVERIFY(english.body.contains("<h2>Red wines</h2>"));
        QVERIFY(english.body.contains("href=\"/it\""));
        const page_client::Reply italian = get(serving.port(), "/it");
        QCOMPARE(italian.status, 200);
        QVERIFY(italian.body.contains("<html lang=\"it\">"));
        QVERIFY(italian.body.contains("<h2>Vini rossi</h2>"));
        // The escape takes exactly four hex digits, 00a0, a no-break space; the 76 after it is
        // already the price. The space keeps the euro sign and the amount on one line.
        QVERIFY(italian.body.contains(QString::fromUtf8("€\u00a076,00").toUtf8()));
        QVERIFY(italian.body.contains("href=\"/en\""));
        // The page must work with scripts turned off, so neither language may carry any.
        QVERIFY(!english.body.contains("<script") && !italian.body.contains("<script"));
        QCOMPARE(get(serving.port(), "/style.css").header("Content-Type"), QByteArray("text/css; charset=utf-8"));
        QCOMPARE(get(serving.port(), "/pictures/glass.svg").header("Content-Type"), QByteArray("image/svg+xml"));
    }
};

// What a guest's phone should never be able to do to the program.
class WinePageSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void listensOnlyWhereItIsTold()
    {
        OpenCellar cellar(seedWines);
        winepage::PageSource pages(cellar.context.database(), cellar.context.translationTable(),
                                   cellar.context.dataDir());
        winepage::WineListServer server(pages);
        QTcpServer probe;
        // The probe holds the port, which makes the first start fail for certain; once the probe
        // is closed the same port must work.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 taken = probe.serverPort();
        // A port alone means this machine only.
        QVERIFY_THROWS_EXCEPTION(AppError, server.start(QString::number(taken)));
        // A failed start must throw and also leave the server stopped.
        QVERIFY(!server.isServing());
        probe.close();
        server.start(QString::number(taken));
        QCOMPARE(server.listener()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(server.url(), QString("http://127.0.0.1:%1/").arg(taken));
        // A host name, an octet above 255 and a port above 65535. The server was serving when
        // these came, and the check after the loop shows that a refused address leaves it stopped,
        // not running on the old one.
        for (const char* bad : {"cantina.local:80", "999.1.1.1:80", "80000"})
            QVERIFY_THROWS_EXCEPTION(AppError, server.start(bad));
        QVERIFY(!server.isServing());
    }

    void oddRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status"); // 0: closed without an answer
        // Completes the request line and ends the headers. The requests are written as raw bytes
        // so that no client library tidies up paths such as "/../" before they are sent.
        const QByteArray host = " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        QTest::newRow("post") << "POST /" + host << 405;
        QTest::newRow("put") << "PUT /style.css" + host << 405;
        QTest::newRow("delete") << "DELETE /" + host << 405;
        QTest::newRow("options") << "OPTIONS *" + host << 405;
        QTest::newRow("parent folder") << "GET /../enocell.mdb" + host << 404;
        QTest::newRow("encoded parent") << "GET /%2e%2e/%2E%2E/enocell.mdb" + host << 404;
        QTest::newRow("through a picture") << "GET /pictures/../../language.ini" + host << 404;
        QTest::newRow("encoded slash") << "GET /pictures%2f..%2f..%2fenocell.mdb" + host << 404;
        QTest::newRow("absolute path") << "GET //etc/passwd" + host << 404;
        QTest::newRow("backslashes") << "GET /..\\..\\enocell.mdb" + host << 404;
        QTest::newRow("a file of the folder") << "GET /enocell.mdb" + host << 404;
        // Well formed but for its length, so it must be turned down for that alone, with 414 and
        // not 404.
        QTest::newRow("long address") << "GET /" + QByteArray(4000, 'a') + host << 414;
        QTest::newRow("a body") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello") << 400;
        // 40000 bytes of one header and no blank line: the request never becomes whole, so there
        // is nothing to answer.
        QTest::newRow("headers without end") << "GET / HTTP/1.1\r\nX: " + QByteArray(40000, 'x') << 0;
        QTest::newRow("not HTTP") << QByteArray("HELLO THERE\r\n\r\n") << 0;
        // The length is given because the data holds zero bytes; without it QByteArray would stop
        // after the first four of the eleven.
        QTest::newRow("binary") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) << 0;
    }
    void oddRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        OpenCellar cellar(seedWines);
        Serving serving(cellar);
        // These rows need a socket of their own, since the sweep has to happen while the
        // connection may still be open, which send() leaves no room for.
        if (status == 0) {
            // Nothing to answer: closed by the parser, or by the time limit.
            QTcpSocket client;
            client.connectToHost(QStringLiteral("127.0.0.1"), serving.port());
            QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));
            client.write(request);
            QVERIFY(QTest::qWaitFor([&] { return client.bytesToWrite() == 0; }, 5000));
            // Lets the server take in the connection and its bytes before the clock moves, so that
            // the time limit is measured on a connection it already knows.
            QCoreApplication::processEvents();
            cellar.clock.advanceMs(10000);
            // listener() gives out a const pointer; the cast lets the test run the sweep at once,
            // since moving the test's clock does not make a real timer fire.
            const_cast<winepage::GuardedTcpServer*>(serving.server.listener())->sweep();
            QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
            // Some of these may get an error answer before the close; what must not come is the
            // page.
            QVERIFY(!client.readAll().startsWith("HTTP/1.1 200"));
            QCOMPARE(get(serving.port(), "/").status, 200);
            return;
        }
        const page_client::Reply r = send(serving.port(), request);
        QCOMPARE(r.status, status);
        QVERIFY(!r.body.contains("Barolo"));
        if (status == 405)
            QCOMPARE(r.header("Allow"), QByteArray("GET, HEAD"));
        // The page is still served, to the next guest.
        QCOMPARE(get(serving.port(), "/").status, 200);
    }

    void headAnswersWithoutTheBody()
    {
        OpenCellar cellar(seedWines);
        Serving serving(cellar);
        // The last argument tells send() that no body follows. Without it the wait would go on for
        // the announced length until the connection closed or ten seconds had passed.
        const page_client::Reply r = send(serving.port(), "HEAD / HTTP/1.1\r\nHost: x\r\n\r\n", true);
        QCOMPARE(r.status, 200);
        // The length is that of the page a GET would bring, though the body stays empty.
        QVERIFY(r.header("Content-Length").toInt() > 1000);
        QVERIFY(r.body.isEmpty());
        QVERIFY(r.header("Content-Security-Policy").contains("default-src 'none'"));
        QCOMPARE(r.header("Cache-Control"), QByteArray("no-store"));
    }

    void aThousandConnectionsAtOnce()
    {
        // Both ends of each connection are files of this process.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        // Raises the soft limit only as far as the hard one allows, at most to 4096; going beyond
        // the hard limit would need privileges. The new limit stays for the rest of the process.
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &files);
        // A thousand connections take 2000 descriptors, and 200 are left for the database and the
        // rest. With less room a third of the limit is used: 1024 gives 341 connections, 682
        // descriptors.
        const int flood = files.rlim_cur >= 2200 ? 1000 : int(files.rlim_cur / 3);
        OpenCellar cellar(seedWines);
        winepage::ConnectionLimits limits;
        Serving serving(cellar, limits);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < flood; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), serving.port());
        }
        // The windows' events go on meanwhile: a timer of theirs fires.
        bool windowsServed = false;
        // Fires only if the event loop gets round to it during the flood, which shows that the
        // connections do not starve the windows.
        QTimer::singleShot(0, [&] { windowsServed = true; });
        const winepage::GuardedTcpServer& listener = *serving.server.listener();
        // A connection counts once it is either refused or open, so the wait ends when the server
        // has dealt with the whole flood.
        QVERIFY(QTest::qWaitFor([&] { return listener.refused() + listener.openConnections() >= flood; }, 20000));
        QVERIFY(windowsServed);
        QVERIFY(listener.mostOpen() <= limits.connectionsPerPeer);
        QVERIFY(listener.refused() >= flood - limits.connectionsPerPeer);
        // Closes the clients' ends; the server has to notice and give the places back, or the next
        // guest would find none.
        sockets.clear();
        QVERIFY(QTest::qWaitFor([&] { return listener.openConnections() == 0; }, 10000));
        QCOMPARE(get(serving.port(), "/").status, 200);
    }

    void slowClientsAreCutOff()
    {
        OpenCellar cellar(seedWines);
        Serving serving(cellar);
        QTcpSocket slow;
        slow.connectToHost(QStringLiteral("127.0.0.1"), serving.port());
        // Waits for the server's count and not for the client's state: a client can be connected
        // before the server has accepted it, and the clock must not move before that.
        QVERIFY(QTest::qWaitFor([&] { return serving.server.listener()->openConnections() == 1; }, 5000));
        slow.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"); // and never the end of it
        QVERIFY(QTest::qWaitFor([&] { return slow.bytesToWrite() == 0; }, 5000));
        auto* listener = const_cast<winepage::GuardedTcpServer*>(serving.server.listener());
        // Brackets the limit: after 9 seconds the connection must survive a sweep, after 10 it
        // must be gone. The clock is moved by hand, so the test does not wait for real.
        cellar.clock.advanceMs(9000);
        listener->sweep();
        QCOMPARE(listener->openConnections(), 1);
        cellar.clock.advanceMs(1000);
        listener->sweep();
        QCOMPARE(listener->openConnections(), 0);
        QVERIFY(QTest::qWaitFor([&] { return slow.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(slow.readAll().isEmpty());
        QCOMPARE(get(serving.port(), "/").status, 200);
    }
};

// Switching the page on from the menu, as the program remembers it, and from
// the command line.
class WinePageSwitchTest : public QObject {
    Q_OBJECT

    static quint16 freePort()
    {
        // The system picks the port, and the probe gives it up on return so that the program can
        // listen there.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private slots:
    void tickIsRememberedAcrossStarts()
    {
        RunningProgram running(seedWines);
        const quint16 port = freePort();
        // Loaded, changed and stored back whole, so the other settings of the wine list keep their
        // values.
        data::WineListSettings settings = data::loadWineListSettings(running.main().context().database());
        settings.address = QString("127.0.0.1:%1").arg(port);
        data::storeWineListSettings(running.main().context().database(), settings);
        // Looks the action up again at each use, so that nothing holds on to a pointer from before
        // a restart.
        auto tick = [&running] { return running.main().findChild<QAction*>("CartaViniWeb1"); };
        QVERIFY(tick() && tick()->isCheckable() && !tick()->isChecked());
        // Status 0 means that nobody answered: the port is silent until the tick is set.
        QCOMPARE(get(port, "/").status, 0);
        tick()->trigger();
        QVERIFY(tick()->isChecked());
        QCOMPARE(running.box.texts().size(), 1); // where guests find it
        QVERIFY2(running.box.texts().first().contains(QString("http://127.0.0.1:%1/").arg(port)),
                 qPrintable(running.box.texts().first()));
        QCOMPARE(get(port, "/").status, 200);

        // The code for the tables names it, as a phone's reader reads it.
        QStringList lines, codes;
        // The second script reads the preview twice, as text and as a picture: the page is
        // rendered and the QR code decoded from it, so the code is proved readable and not just
        // present. Rejecting the dialog at the end lets the trigger below return.
        running.modal.scripts = {printing_test::confirm(), [&](QDialog& dialog) {
                                     auto* preview = qobject_cast<report::PreviewWindow*>(&dialog);
                                     QVERIFY(preview);
                                     lines = preview->report().pages.front().text().split('\n');
                                     codes = barcodes::texts(barcodes::read(barcodes::render(preview->report())),
                                                             "QRCode");
                                     dialog.reject();
                                 }};
        printing_test::printEntry(running.main(), 9)->trigger();
        QVERIFY(lines.contains(QString("http://127.0.0.1:%1/").arg(port)));
        QCOMPARE(codes, QStringList{QString("http://127.0.0.1:%1/").arg(port)});

        // A restart must bring the page back by itself and without a message. The same is done
        // further down with the tick removed, as being switched off has to be remembered too.
        running.restart();
        QVERIFY(tick()->isChecked());
        QVERIFY(running.startMessages.isEmpty());
        QCOMPARE(get(port, "/").status, 200);
        tick()->trigger();
        QVERIFY(!tick()->isChecked());
        QCOMPARE(get(port, "/").status, 0);
        running.restart();
        QVERIFY(!tick()->isChecked());
        QCOMPARE(get(port, "/").status, 0);
    }

    void aNewAddressMovesThePage()
    {
        RunningProgram running(seedWines);
        // Both probes are held open together; closing the first before opening the second could
        // yield the same port twice.
        QTcpServer probeA, probeB; // two free ports, told apart
        probeA.listen(QHostAddress::LocalHost, 0);
        probeB.listen(QHostAddress::LocalHost, 0);
        const quint16 first = probeA.serverPort(), second = probeB.serverPort();
        probeA.close();
        probeB.close();
        data::WineListSettings settings = data::loadWineListSettings(running.main().context().database());
        settings.address = QString("127.0.0.1:%1").arg(first);
        data::storeWineListSettings(running.main().context().database(), settings);
        running.main().findChild<QAction*>("CartaViniWeb1")->trigger();
        QCOMPARE(get(first, "/").status, 200);
        // Set before the menu entry is triggered, as the dialog it opens is answered while the
        // trigger runs. Ctrl+A selects the stored address, so the typing replaces it and is not
        // added to it.
        running.modal.scripts = {[&](QDialog& dialog) {
            auto* address = dialog.findChild<QLineEdit*>("EditIndirizzo");
            QVERIFY(address);
            address->setFocus();
            QTest::keyClick(address, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(address, QString("127.0.0.1:%1").arg(second));
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnConferma"), Qt::LeftButton);
        }};
        running.main().findChild<QAction*>("CartaVini1")->trigger();
        // Confirming the dialog is enough: the old port falls silent and the new one answers
        // without the tick being touched.
        QCOMPARE(get(first, "/").status, 0);
        QCOMPARE(get(second, "/").status, 200);
        QVERIFY(running.main().findChild<QAction*>("CartaViniWeb1")->isChecked());
    }

    void aTakenPortIsToldAndLeftUnticked()
    {
        RunningProgram running(seedWines);
        QTcpServer taken;
        // Stays open to the end of the test, so the port is in use when the program tries it.
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        data::WineListSettings settings = data::loadWineListSettings(running.main().context().database());
        settings.address = QString::number(taken.serverPort());
        data::storeWineListSettings(running.main().context().database(), settings);
        auto* tick = running.main().findChild<QAction*>("CartaViniWeb1");
        tick->trigger();
        // The trigger itself ticks a checkable action, so the program has to take the tick back
        // when the start fails.
        QVERIFY(!tick->isChecked());
        QCOMPARE(running.box.texts().size(), 1);
        QVERIFY2(running.box.texts().first().contains(QString::number(taken.serverPort())),
                 qPrintable(running.box.texts().first()));
    }

    void commandLineOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("address");
        // Arguments meant for others are passed over: the line is accepted and the address stays
        // empty.
        QTest::newRow("none") << QStringList{"-platform", "offscreen"} << true << "";
        QTest::newRow("port") << QStringList{"--serve-wine-list", "8080"} << true << "8080";
        QTest::newRow("address and port") << QStringList{"--serve-wine-list=0.0.0.0:8181"} << true << "0.0.0.0:8181";
        QTest::newRow("missing") << QStringList{"--serve-wine-list"} << false << "";
        // A value is there but names no port, so it is refused like a missing one.
        QTest::newRow("no port") << QStringList{"--serve-wine-list", "cantina"} << false << "";
    }
    void commandLineOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QString, address);
        QString got, problem;
        QCOMPARE(wineListAddressFromArguments(arguments, &got, &problem), accepted);
        // A refused option must leave the address empty, and a problem is reported exactly when
        // the arguments are refused.
        QCOMPARE(got, address);
        QCOMPARE(problem.isEmpty(), accepted);
    }
};

// Only this class takes the engine as a constructor argument, so only it is registered for both.
ENOCELL_TEST_ON_BOTH_ENGINES(WinePageEntriesTest)
ENOCELL_TEST(WinePageSwitchTest)
ENOCELL_TEST(WinePageSafetyTest)
#include "WinePageTest.moc"
