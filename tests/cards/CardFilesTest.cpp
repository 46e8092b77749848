/*
 * Drives the wine-card window on a temporary data directory and checks which files its buttons
 * write, open or attach. Apart from the table of reduced names, the tests seed a card through the
 * `CardWindow` constructor, click buttons inside the script given to `open`, and read the results
 * from the recorded shell, the scripted file dialogs and the message boxes. Checks placed after
 * `open` run once the window is closed. A failing QVERIFY or QCOMPARE inside a script or seed
 * leaves just that lambda, so the rest of the test still runs although it is already marked as
 * failed.
 */
#include "CardWindow.h"
#include "TestMain.h"

#include "cards/PartnerDocument.h"

#include <QDir>
#include <QFile>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. Callers therefore
// compare with non-empty text, which fails in both cases.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so an existing file is replaced whole. The QFile closes on return, which
// puts the data on disk before the next click reads it. The folder must already exist.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}

// The attached file in the notes and the producer and supplier documents.
class CardFilesTest : public QObject {
    Q_OBJECT

private slots:
    void pulisciNomeKeepsAsciiLettersAndDigits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reduced");
        // Spaces, the ampersand and the dots go, while the case of the letters stays.
        QTest::newRow("punctuation") << "Rossi & Figli S.p.A."
                                     << "RossiFigliSpA";
        // An accented letter is dropped, not turned into its plain form: "Château" loses the "â"
        // and becomes "Chteau".
        QTest::newRow("accents") << QString::fromUtf8("Château Dubois 1908") << "ChteauDubois1908";
        // An empty result is legal here; the card window must then cope with a producer that
        // yields no file name, as a later test checks with "& - &".
        QTest::newRow("nothing left") << QString::fromUtf8("— è ß —") << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pulisciNomeKeepsAsciiLettersAndDigits()
    {
        QFETCH(QString, name);
        QFETCH(QString, reduced);
        QCOMPARE(cards::pulisci_nome(name), reduced);
    }

    // BitBtn2 handles the producer's document and BitBtn3 the supplier's. The first click creates
    // the file from the name; a later one must open it without generating it again, or the user's
    // edits would be lost.
    void aProducerDocumentIsWrittenOnceThenOpenedAsItIs()
    {
        CardWindow w([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Chianti"},
                          {"Produttore", "Rossi & Figli S.p.A."},
                          {"Fornitore", QString::fromUtf8("Château Dubois")}});
        });
        // The file name uses the reduced name, while the text inside keeps the full one. The data
        // directory is joined without a separator, so it must already end in one.
        const QString producerDoc = w.run.dir.dataDir() + "archivi/RossiFigliSpA.rtf";
        const QString supplierDoc = w.run.dir.dataDir() + "archivi/ChteauDubois.rtf";
        w.open([&](TfrmEnocell&) {
            w.click("BitBtn2");
            QCOMPARE(w.shell.opened, QStringList{producerDoc});
            const QByteArray rtf = contents(producerDoc);
            QVERIFY(rtf.startsWith("{\\rtf1"));
            QVERIFY(rtf.contains(" Rossi & Figli S.p.A.\\par"));
            QVERIFY(rtf.trimmed().endsWith('}'));
            // Stands for an edit between two clicks. The text differs from the generated one, so a
            // second generation would show in the comparison below.
            writeFile(producerDoc, "{\\rtf1 edited by the user\\par}");
            w.click("BitBtn2");
            // The extra parentheses keep the comma in the braces from splitting the macro's
            // arguments.
            QCOMPARE(w.shell.opened, (QStringList{producerDoc, producerDoc}));
            QCOMPARE(contents(producerDoc), QByteArray("{\\rtf1 edited by the user\\par}"));
            // The supplier's document, its accent written as RTF spells it.
            w.click("BitBtn3");
            QCOMPARE(w.shell.opened.last(), supplierDoc);
            // 226 is the decimal code of "â" (U+00E2), and "?" is what a reader without Unicode
            // support shows instead.
            QVERIFY(contents(supplierDoc).contains("Ch\\u226?teau Dubois\\par"));
        });
        QVERIFY(w.errors().isEmpty());
    }

    void aDocumentMadeOnWindowsIsFoundInAnyCase()
    {
        CardWindow w([](TempDataDir& dir) { addCard(dir, {{"Descrizione", "Barolo"}, {"Produttore", "Rossi"}}); });
        // The extension is in capitals, unlike the "rtf" of the files the program creates. On a
        // case-sensitive file system an exact lookup would miss this file.
        const QString document = w.run.dir.dataDir() + "archivi/Rossi.RTF";
        writeFile(document, "{\\rtf1 written on Windows\\par}");
        w.open([&](TfrmEnocell&) { w.click("BitBtn2"); });
        QCOMPARE(w.shell.opened, QStringList{document});
        QCOMPARE(contents(document), QByteArray("{\\rtf1 written on Windows\\par}"));
        // Exactly one file may be left: a second one, "Rossi.rtf", would mean the lookup had
        // failed and a new document had been made.
        QCOMPARE(QDir(w.run.dir.dataDir() + "archivi").entryList(QDir::Files), QStringList{"Rossi.RTF"});
        QVERIFY(w.errors().isEmpty());
    }

    void aNameWithoutLettersDoesNothingAndAMissingFolderIsReported()
    {
        CardWindow w([](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "A"}, {"Produttore", "& - &"}, {"Fornitore", "Enoteca"}});
        });
        // Removed after the program has started and before the click, so the click itself meets
        // the missing folder.
        QVERIFY(QDir(w.run.dir.dataDir() + "archivi").removeRecursively());
        w.open([&](TfrmEnocell&) {
            w.click("BitBtn2");
            // Checked between the two clicks, so that the one error expected below can be put down
            // to BitBtn3.
            QVERIFY(w.run.box.shown.isEmpty());
            w.click("BitBtn3");
        });
        QVERIFY(w.shell.opened.isEmpty());
        QCOMPARE(w.errors(),
                 QStringList{"Cannot create file "
                             + QDir::toNativeSeparators(w.run.dir.dataDir() + "archivi/Enoteca.rtf") + "."});
    }

    // A document's name that is a link: one to an existing document opens it
    // unchanged; one that points nowhere is never followed to write outside
    // the folder.
    void aDocumentIsNeverWrittenThroughALink_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("link pointing nowhere") << false;
        QTest::newRow("link to a document") << true;
    }
    void aDocumentIsNeverWrittenThroughALink()
    {
        QFETCH(bool, targetExists);
        QString link, target;
        CardWindow w([&](TempDataDir& dir) {
            addCard(dir, {{"Descrizione", "Barolo"}, {"Produttore", "Rossi"}});
            // Both paths depend on the temporary directory, which exists once the constructor
            // runs. They are captured by reference and filled in here, ready for the checks after
            // it.
            link = dir.dataDir() + "archivi/Rossi.rtf";
            target = dir.file("elsewhere.rtf");
            if (targetExists)
                writeFile(target, "{\\rtf1 kept\\par}");
            // The target comes first and the link's own name second. A link can be made even when
            // its target does not exist, which gives the dangling case.
            QVERIFY(QFile::link(target, link));
        });
        w.open([&](TfrmEnocell&) { w.click("BitBtn2"); });
        // The link must survive as a link; replacing it with a regular file would also be wrong.
        QVERIFY(QFileInfo(link).isSymLink());
        if (targetExists) {
            QVERIFY(w.errors().isEmpty());
            QCOMPARE(w.shell.opened, QStringList{link});
            QCOMPARE(contents(target), QByteArray("{\\rtf1 kept\\par}"));
        } else {
            QCOMPARE(w.errors(), QStringList{"Cannot create file " + QDir::toNativeSeparators(link) + "."});
            QVERIFY(w.shell.opened.isEmpty());
            // Opening a dangling link for writing would create its target, so the target's absence
            // shows that the link was not followed.
            QVERIFY(!QFile::exists(target));
        }
    }

    void attachingWorksOnlyWhileEditingAndGoesWithTheEdit()
    {
        CardWindow w([](TempDataDir& dir) { addCard(dir, {{"Descrizione", "Chianti"}}); });
        const QString picked = w.run.dir.file("label.jpg");
        writeFile(picked, "jpeg");
        // Two answers for three dialogs: the third finds none left and counts as cancelled.
        w.files.answers = {picked, picked};
        w.open([&](TfrmEnocell&) {
            w.click("SpeedButton4"); // browsing: no dialog
            QCOMPARE(w.files.openCalls, 0);
            w.click("btnModify");
            w.click("SpeedButton4");
            QCOMPARE(w.files.openCalls, 1);
            QCOMPARE(w.files.lastDir, w.run.dir.dataDir());
            QCOMPARE(w.files.lastPreset, QString()); // nothing attached yet
            QCOMPARE(w.text("EditNOTE"), picked);
            // The attachment is part of the pending edit, so cancelling the edit drops it; the
            // same steps ending in Confirm keep it.
            w.click("btnAnnulla");
            QCOMPARE(w.text("EditNOTE"), QString());
            w.click("btnModify");
            w.click("SpeedButton4");
            w.click("btnConferma");
            QCOMPARE(w.text("EditNOTE"), picked);
            // The dialog opens on the attached file; cancelling keeps it.
            w.click("btnModify");
            w.click("SpeedButton4");
            QCOMPARE(w.files.lastPreset, picked);
            QCOMPARE(w.text("EditNOTE"), picked);
            w.click("btnAnnulla");
        });
        QCOMPARE(w.stored("SELECT Note FROM Schede").toString(), picked);
    }

    void aLongPathIsCutToTheNoteWidth()
    {
        CardWindow w([](TempDataDir& dir) { addCard(dir, {{"Descrizione", "Chianti"}}); });
        // One slash and 119 letters make 120 characters, of which the first 100 are stored. The
        // file need not exist, since the dialog's answer is scripted.
        const QString path = "/" + QString(119, QLatin1Char('p'));
        QCOMPARE(path.size(), 120);
        w.files.answers = {path};
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            w.click("SpeedButton4");
            w.click("btnConferma");
        });
        QCOMPARE(w.stored("SELECT Note FROM Schede").toString(), path.left(100));
    }

    // Clicked in both layouts: in the edit layout the box's text, not yet
    // confirmed, is what opens. Only a file or an explicit address opens.
    void theNoteIsOpenedOnlyWhenItNamesSomething_data()
    {
        QTest::addColumn<QString>("note"); // "@" stands for an existing file of the data directory
        QTest::addColumn<bool>("opens");
        QTest::newRow("existing file") << "@" << true;
        QTest::newRow("https address") << "https://example.org/chianti" << true;
        QTest::newRow("http address") << "http://example.org" << true;
        QTest::newRow("mail address") << "mailto:cantina@example.org" << true;
        // An address with an accepted scheme opens without a check that its target exists; compare
        // the plain path of the missing file below, which does not.
        QTest::newRow("file address") << "file:///srv/cellar/label.pdf" << true;
        QTest::newRow("a word") << "Barolo" << false;
        QTest::newRow("a sentence") << "Barolo da bere entro il 2030" << false;
        QTest::newRow("bare host name") << "www.example.org" << false;
        QTest::newRow("missing file") << "/cellar/label.pdf" << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << false;
    }
    void theNoteIsOpenedOnlyWhenItNamesSomething()
    {
        QFETCH(QString, note);
        QFETCH(bool, opens);
        // For the "@" row the seed replaces this with the real path before the card is added, so
        // the card, the typed text and the final check share one value.
        QString target = note;
        CardWindow w([&](TempDataDir& dir) {
            if (note == "@") {
                target = dir.file("label.pdf");
                QFile file(target);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            addCard(dir, {{"Descrizione", "Chianti"}, {"Note", target}});
        });
        w.open([&](TfrmEnocell&) {
            w.click("SpeedButton5");
            w.click("btnModify");
            w.type("EditNOTE", target);
            w.click("SpeedButton5");
            w.click("btnAnnulla");
        });
        // Two entries are expected, one per layout, so a note that opens in just one of them fails
        // too.
        QCOMPARE(w.shell.opened, opens ? QStringList({target, target}) : QStringList());
    }
};

ENOCELL_TEST(CardFilesTest)
#include "CardFilesTest.moc"
