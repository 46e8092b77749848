/*
 * Feeds damaged, oversized and misleading input to the translation table, the starting program and
 * the report template parser, and checks how each one answers. The helpers at the top build the
 * input in memory. Each function ending in _data fills rows that Qt Test hands one at a time to
 * the function of the same name without the ending, where QFETCH reads them by column name. In the
 * language table rows the expected column is a whole translation; in the others it is a piece of
 * the message shown or thrown. Tests of the whole program prepare the data directory in the lambda
 * given to RunningProgram, then read startMessages.
 */
#include "RunningProgram.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "report/Report.h"
#include "report/TemplateFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Random text of the characters that make up a template.
QByteArray randomMarkup(qsizetype size, quint32 seed)
{
    // A character listed twice is drawn twice as often, which favours brackets, slashes, equals
    // signs and double quotes over letters.
    static const char alphabet[] = "<<>>//==\"\"'&;#  \nabcdefghijklmnopqrstuvwxyz0123456789.-";
    QRandomGenerator random(seed);
    QByteArray text(size, Qt::Uninitialized);
    // Every byte left uninitialized above is set here. The bound is sizeof less one, so the NUL
    // that ends the literal is never drawn.
    for (char& c : text)
        c = alphabet[random.bounded(int(sizeof alphabet - 1))];
    return text;
}

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The CRC-32 that PNG chunks carry, worked bit by bit from the low end. 0u - (crc & 1u) is all
// ones when the low bit is set and 0 otherwise, so the polynomial is mixed in only for a set bit.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims the given size and that holds no pixels.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // A chunk is the length, the type, the data and a CRC, with numbers in big-endian order. The
    // length counts the data alone, while the CRC covers type and data: IHDR with its 13 bytes
    // gets the length 00 00 00 0D.
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out;
        const quint32 n = quint32(data.size());
        // One operand has to be a QByteArray early in the sum: two chars joined by + would be
        // added as integers instead of being strung together.
        out += char(n >> 24) + QByteArray(1, char(n >> 16)) + char(n >> 8) + char(n);
        const QByteArray body = type + data;
        out += body;
        const quint32 crc = crc32Of(body);
        out += QByteArray(1, char(crc >> 24)) + char(crc >> 16) + char(crc >> 8) + char(crc);
        return out;
    };
    QByteArray header;
    // A width of 100000 is 0x186A0 and is written as 00 01 86 A0.
    for (quint32 v : {width, height})
        header += QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, all 0.
    // The length is given because the literal holds NULs, at which a plain C string would end.
    header += QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", {});
}

const QByteArray kHead = "<?xml version=\"1.0\"?>\n<report version=\"1\">\n<page>\n";
const QByteArray kTail = "\n</page>\n</report>\n";

}

// Language files of any content load, and load in their time; templates that
// are not what they claim are refused with a message naming the file.
class HostileFilesTest : public QObject {
    Q_OBJECT
private slots:
    void oddLanguageFilesLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // what "[LAST]" translates to
        // The leading line end closes whatever unfinished line the row's content stops in, so that
        // [LAST] starts a line of its own.
        const QByteArray last = "\r\n[LAST]=Final\r\n";
        // No [LAST] line is added here: a token the table does not know comes back unchanged.
        QTest::newRow("random bytes") << randomBytes(1 << 20, 7) << "[LAST]";
        QTest::newRow("random bytes, then a line") << randomBytes(1 << 20, 8).replace('\0', ' ') + last << "Final";
        QByteArray big;
        big.reserve(50 << 20);
        // Numbered tokens make every line a different entry, so the table has to hold them all and
        // still find the last one.
        for (int i = 0; big.size() < (50 << 20); ++i)
            big += "[TOKEN_" + QByteArray::number(i) + "]=Value of a token number " + QByteArray::number(i) + "\r\n";
        QTest::newRow("50 MB") << big + last << "Final";
        big.clear();
        big.squeeze();
        const QByteArray longLine(1 << 20, 'x');
        // Eight rounds, about 16 MB, of a long value ended by CRLF and a long line without a token
        // ended by a bare LF. [LONG] is thus also defined eight times over.
        QTest::newRow("1 MB lines") << repeated("[LONG]=" + longLine + "\r\n" + longLine + "\n", 8) + last << "Final";
        QTest::newRow("1 MB token") << "[" + longLine + "]=v" + last << "Final";
        // The value runs to the end of the file and has to come back whole, all 1,048,576
        // characters.
        QTest::newRow("1 MB without a line end") << "[LAST]=" + longLine << QString::fromLatin1(longLine);
        // In order: a lead byte without its continuation, two bytes that never occur in UTF-8, a
        // lone continuation byte, an overlong form and an encoded surrogate. The two bytes after
        // the last line are a sequence cut off by the end of the file.
        QTest::newRow("invalid UTF-8") << QByteArray("[A]=\xC3\x28 \xFF\xFE \x80 \xC0\xAF \xED\xA0\x80") + last
                                              + "\xE2\x82"
                                       << "Final";
        QTest::newRow("line ends only") << repeated("\r\n\r\r\n\n", 100000) + last << "Final";
    }
    void oddLanguageFilesLoad()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.lng"));
        writeFile(path, content);
        content.clear();
        content.squeeze();
        TranslationTable table;
        table.load(path);
        QVERIFY(table.translate(QStringLiteral("[LAST]")) == expected);
        // A token of a megabyte that none of the rows defines. The result is not compared; the
        // lookup only has to return.
        table.translate(QStringLiteral("[") + QString(1 << 20, u'y') + QStringLiteral("] and more"));
    }

    // The program starts on a language file of random bytes; sharing no text
    // with a shipped language, it shows the English ones.
    void programStartsOnRandomLanguageFile()
    {
        RunningProgram running(
            [](TempDataDir& dir) { writeFile(dir.file(QStringLiteral("language.ini")), randomBytes(256 << 10, 9)); });
        QVERIFY(running.program->MainForm);
        QCOMPARE(running.startMessages.size(), 1);
        QVERIFY2(running.startMessages.first().contains(QLatin1String("looks damaged")),
                 qPrintable(running.startMessages.first()));
        QCOMPARE(running.main().context().traduci(QStringLiteral("[MENU_USCITA]")), QStringLiteral("E&xit"));
    }

    // What is no regular file under a data-directory file's name is refused
    // with a message that says what it is, at once: a FIFO would hold its
    // reader for ever. A language file with control bytes in it is used, and
    // said to be damaged.
    void oddFilesAreNamedAtTheStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("expected"); // in the one message shown; empty: none shown
        QTest::newRow("FIFO language file") << "language.ini"
                                            << "fifo"
                                            << "is not an ordinary file";
        QTest::newRow("FIFO database") << "enocell.mdb"
                                       << "fifo"
                                       << "is not an ordinary file";
        QTest::newRow("FIFO connection file") << "enocell.server"
                                              << "fifo"
                                              << "is not an ordinary file";
        // Unlike the other FIFO rows, this one expects the program to start without any message.
        QTest::newRow("FIFO window placements") << "form.ini"
                                                << "fifo"
                                                << "";
        QTest::newRow("link loop as database") << "enocell.mdb"
                                               << "loop"
                                               << "leads round in a loop";
        // The line "[A]=b" with its CRLF takes 7 bytes, so the control byte written after it
        // stands at offset 7, counted from 0.
        QTest::newRow("NUL in the language file") << "language.ini"
                                                  << "nul"
                                                  << "(NUL, at byte 7)";
        QTest::newRow("ESC in the language file") << "language.ini"
                                                  << "esc"
                                                  << "(ESC, at byte 7)";
    }
    void oddFilesAreNamedAtTheStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, made);
        QFETCH(QString, expected);
        RunningProgram running([&](TempDataDir& dir) {
            const QString path = dir.file(name);
            // The name has to be free first: mkfifo and QFile::link both fail on a name that
            // exists.
            QFile::remove(path);
            if (made == "fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // Two symbolic links, each pointing at the other. The first dangles until the second
            // is made.
            if (made == "loop") {
                QVERIFY(QFile::link(dir.file("other"), path));
                QVERIFY(QFile::link(path, dir.file("other")));
            }
            // The conditional yields a char, so + appends exactly one byte, even when that byte is
            // NUL.
            if (made == "nul" || made == "esc")
                writeFile(path, QByteArray("[A]=b\r\n") + (made == "nul" ? '\0' : '\x1b') + "[MENU_USCITA]=E&xit\r\n");
        });
        if (expected.isEmpty()) {
            QVERIFY2(running.startMessages.isEmpty(), qPrintable(running.startMessages.join('\n')));
            return;
        }
        QCOMPARE(running.startMessages.size(), 1);
        const QString& shown = running.startMessages.first();
        // The phrase alone is not enough: the message must also name the file, or the user could
        // not tell which one to mend.
        QVERIFY2(shown.contains(expected) && shown.contains(name), qPrintable(shown));
    }

    void hostileTemplatesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");
        for (quint32 seed : {1u, 2u, 3u})
            QTest::addRow("random bytes %u", seed) << randomBytes(64 << 10, seed) << "line";
        for (quint32 seed : {4u, 5u, 6u})
            QTest::addRow("random markup after the head %u", seed) << kHead + randomMarkup(64 << 10, seed) << "line";
        // The head has already opened a page, so even the first of these stands inside another.
        QTest::newRow("nested pages") << kHead + repeated("<page>", 200000) << "unknown element <page>";
        QTest::newRow("nested in a band")
            << kHead + "<band type=\"masterData\">" + repeated("<band>", 200000) << "line 4";
        // Each entity from b to g holds the one before it ten times, so one &g; stands for
        // 1,000,000 copies of a and the text for 4,000,000, from less than a kilobyte of XML.
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE report [\n<!ENTITY a "
                          "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n")
                   + "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                   + "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                   + "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n<!ENTITY g "
                     "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n]>\n"
                   + "<report version=\"1\"><page><text>&g;&g;&g;&g;</text></page></report>"
            << "line";
        // 1e308 still fits in a double, so it reads as a number and only a range check can refuse
        // it.
        QTest::newRow("huge coordinate") << kHead + "<text x=\"1e308\"/>" + kTail << "out of range";
        // NaN compares false with every bound, so it needs a check apart from the range.
        QTest::newRow("not a number") << kHead + "<text height=\"nan\"/>" + kTail << "not a number";
        QTest::newRow("huge font") << kHead + "<text size=\"100000\"/>" + kTail << "out of range";
        QTest::newRow("huge line width") << kHead + "<line lineWidth=\"1e9\"/>" + kTail << "out of range";
        // The number of objects follows the constant, but the expected message spells out 10000: a
        // change of the limit has to be made in this text too.
        QTest::newRow("too many objects")
            << kHead + repeated("<line/>", report::TemplateFile::maxObjectsPerPage + 1) + kTail
            << "more than 10000 objects";
        QTest::newRow("text too long") << kHead + "<text>" + QByteArray(report::TemplateFile::maxTextChars + 1, 'x')
                                              + "</text>" + kTail
                                       << "longer than";
        QTest::newRow("attribute too long")
            << kHead + "<text font=\"" + QByteArray(report::TemplateFile::maxTextChars + 1, 'x') + "\"/>" + kTail
            << "too long";
        // The picture is 45 bytes long but claims 10,000,000,000 pixels, about 40 GB at four bytes
        // each.
        QTest::newRow("picture claiming 100000 pixels")
            << kHead + "<picture width=\"10\" height=\"10\">" + pngClaiming(100000, 100000).toBase64() + "</picture>"
                   + kTail
            << "picture";
    }
    void hostileTemplatesAreRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        try {
            // The name is passed only for the messages; the content comes from xml, and no such
            // file is made here.
            report::TemplateFile::parse(xml, QStringLiteral("hostile.frf"));
            QFAIL("the template was taken");
        } catch (const AppError& e) {
            QVERIFY2(e.message().startsWith(QLatin1String("Report template \"hostile.frf\"")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    // Through the report component: the refusal names the file, and the
    // template loaded before stays in use.
    void reportKeepsItsTemplateWhenALoadIsRefused()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.frf"));
        const QString random = dir.filePath(QStringLiteral("random.frf"));
        const QString huge = dir.filePath(QStringLiteral("huge.frf"));
        // One page with one object: the two counts checked after each refusal rest on this.
        writeFile(good, kHead + "<text name=\"Memo1\" width=\"20\" height=\"5\">kept</text>" + kTail);
        writeFile(random, randomBytes(16 << 10, 5));
        {
            // The block closes the file before the report is asked to load it. One byte over the
            // limit is the smallest size that has to be refused.
            QFile f(huge); // sparse: larger than a template may be, without the writing
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(report::TemplateFile::maxFileBytes + 1));
        }
        report::Report report;
        report.loadFromFile(good);
        // Both files go to the same report in turn, so the second refusal also shows that the
        // first left it usable.
        for (const QString& path : {random, huge}) {
            try {
                report.loadFromFile(path);
                QFAIL("the template was taken");
            } catch (const AppError& e) {
                QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            }
            QCOMPARE(report.reportTemplate().pageCount(), 1);
            QCOMPARE(report.reportTemplate().page(0).objectCount(), 1);
        }
    }
};

// The .moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
ENOCELL_TEST(HostileFilesTest)
#include "HostileFilesTest.moc"
