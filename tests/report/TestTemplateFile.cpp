/*
 * Checks the reading and writing of report templates: how a text object splits and joins its
 * lines, that a page written to XML reads back with the same content, and that malformed input
 * ends in an AppError with a usable message. Most cases start from helpers::page, which turns an
 * XML fragment and optional page attributes into a ReportTemplate, and then go through
 * TemplateFile's save, load, serialize or parse. A slot with a _data partner of the same name runs
 * once per row of that partner. The slots share no state, so their order does not matter.
 */
#include "Helpers.h"
#include "TestMain.h"
#include "core/Errors.h"
#include "report/TemplateFile.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

class TestTemplateFile : public QObject {
    Q_OBJECT
private slots:
    // The columns are the text given to setText, the lines it must be stored as, and what text()
    // must give back. A final break ends the last line rather than opening an empty one, so
    // "a\r\nb\r\n" and "a\r\nb" both give two lines. Joining closes each line with CRLF, so the
    // four characters of the second come back as six.
    void objectTextJoinsAndSplitsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("joined");
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"} << "a\r\nb\r\n";
        QTest::newRow("no final break") << "a\r\nb" << QStringList{"a", "b"} << "a\r\nb\r\n";
        // A lone LF and a lone CR each end a line and both come back as CRLF, so five characters
        // become nine.
        QTest::newRow("lf and cr") << "a\nb\rc" << QStringList{"a", "b", "c"} << "a\r\nb\r\nc\r\n";
        QTest::newRow("empty line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"} << "a\r\n\r\nb\r\n";
        // No text means no lines at all; one empty line would be joined to a lone CRLF.
        QTest::newRow("empty") << "" << QStringList{} << "";
    }
    void objectTextJoinsAndSplitsLines()
    {
        QFETCH(QString, text);
        TextObject object;
        object.setText(text);
        QFETCH(QStringList, lines);
        QFETCH(QString, joined);
        QCOMPARE(object.lines, lines);
        QCOMPARE(object.text(), joined);
    }

    void savedTemplateLoadsBackTheSame()
    {
        // The text opens with two blanks, contains a bare line break and has escaped markup
        // characters, so trimming, line splitting and escaping are all put to the test by one
        // object.
        ReportTemplate original = helpers::page(
            R"(<band name="Data" type="masterData" y="20" height="6" dataSet="MainForm.Schede" range="current" filter="Quantita &lt; Scorta" newPage="true"/>
               <band name="G" type="groupHeader" y="10" height="6" condition="[Gruppo]" repeat="true"/>
               <text name="T" x="10.5" y="20" width="50" height="6" font="DejaVu Serif" size="12" bold="true" italic="true" color="#7a1f2b" fill="#eeeeee" align="right" valign="middle" wrap="false" stretch="true" frame="lb" frameWidth="0.5" format="#,##0.00" padding="1">  leading blanks
second &amp; &lt;line&gt; é</text>
               <line x="10" y="26" width="100" lineWidth="0.2" style="dash"/>
               <shape x="5" y="5" width="20" height="10" shape="roundRect" radius="2" fill="#ffffff"/>)",
            R"(name="P" width="200" height="280" orientation="landscape" marginLeft="12" marginTop="8" marginRight="12" marginBottom="9")");
        QTemporaryDir dir;
        const QString path = dir.filePath("t.frf");
        TemplateFile::save(original, path);
        ReportTemplate loaded = TemplateFile::load(path);
        // Equal output shows only that what was written once is written the same again. An
        // attribute lost by both parsing and serializing would pass here, which is why single
        // fields are checked below.
        QCOMPARE(TemplateFile::serialize(loaded), TemplateFile::serialize(original));

        const TemplatePage& page = loaded.page(0);
        QVERIFY(page.landscape);
        // The page is given as 200 by 280 plus landscape; paperSize() applies the orientation, so
        // the two sides come out swapped.
        QCOMPARE(page.paperSize(), QSizeF(280, 200));
        // Two bands, a text, a line and a shape, in the order of the XML. The static_casts on
        // object(0) and object(4) rely on that order.
        QCOMPARE(page.objectCount(), 5);
        auto* band = static_cast<BandObject*>(page.object(0));
        QCOMPARE(band->type, BandType::MasterData);
        QVERIFY(band->currentRecordOnly);
        QCOMPARE(band->filter, QString("Quantita < Scorta"));
        // The object is named "T", so this also shows that the lookup ignores case.
        auto* text = static_cast<TextObject*>(page.find("t"));
        QCOMPARE(text->lines, (QStringList{"  leading blanks", QString::fromUtf8("second & <line> é")}));
        QCOMPARE(text->hAlign, HAlign::Right);
        // The frame attribute lists sides by letter: "lb" sets left and bottom and must leave the
        // others off.
        QVERIFY(text->frame.left && text->frame.bottom && !text->frame.top);
        QCOMPARE(text->format, QString("#,##0.00"));
        QCOMPARE(static_cast<ShapeObject*>(page.object(4))->shape, ShapeType::RoundRect);
    }

    void defaultsAreLeftOutOfTheFile()
    {
        ReportTemplate t = helpers::page(
            R"(<text x="1" y="2" width="3" height="4">[Schede."Anno"] &lt;&amp;&gt;</text>)");
        const QString xml = QString::fromUtf8(TemplateFile::serialize(t));
        // The whole element is matched, so one extra attribute with a default value would break
        // it. It also fixes the escaping: the quotes around Anno stay as they are, while <, & and
        // > are written as entities.
        QVERIFY2(xml.contains(R"(<text x="1" y="2" width="3" height="4">[Schede."Anno"] &lt;&amp;&gt;</text>)"),
                 qPrintable(xml));
        QVERIFY(!xml.contains("marginLeft"));
    }

    void pictureSurvivesTheFile()
    {
        // PNG is lossless, so the red pixel can be compared exactly after the round trip.
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Base64 uses no character that XML would need escaped, so the picture's bytes can stand
        // in the element as they are.
        ReportTemplate t = helpers::page(QString("<picture x=\"1\" y=\"1\" width=\"10\" height=\"5\">%1</picture>")
                                             .arg(QString::fromLatin1(png.toBase64())));
        auto* picture = static_cast<PictureObject*>(t.page(0).object(0));
        // The image keeps its own 8 by 4 pixels, whatever the 10 by 5 that the object takes up on
        // the page.
        QCOMPARE(picture->image.size(), QSize(8, 4));
        ReportTemplate again = TemplateFile::parse(TemplateFile::serialize(t), "again");
        QCOMPARE(static_cast<PictureObject*>(again.page(0).object(0))->image.pixelColor(0, 0), QColor(Qt::red));
    }

    // Each broken or hostile file gives a message naming the file and the
    // line, and never crashes.
    void brokenTemplatesAreReported_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");
        const QByteArray head = "<?xml version=\"1.0\"?>\n<report version=\"1\">\n<page>\n";
        QTest::newRow("not xml") << QByteArray("this is not a template") << "line 1";
        QTest::newRow("empty") << QByteArray() << "no report template";
        QTest::newRow("other root") << QByteArray("<html/>") << "not a report template";
        QTest::newRow("no version") << QByteArray("<report/>") << "no version";
        QTest::newRow("newer version") << QByteArray("<report version=\"7\"/>") << "newer version";
        QTest::newRow("truncated") << head + "<text x=\"1\">abc"
                                   << "line 4";
        QTest::newRow("unknown element") << head + "<chart/>\n</page></report>"
                                         << "line 4: unknown element <chart>";
        QTest::newRow("unknown attribute") << head + "<text colour=\"#000000\"/>\n</page></report>"
                                           << "unknown attribute \"colour\" of <text>";
        QTest::newRow("bad number") << head + "<text x=\"abc\"/>\n</page></report>"
                                    << "attribute \"x\" of <text> is not a number";
        // 1e300 is a valid double, so the conversion succeeds and only a range check can refuse
        // it.
        QTest::newRow("huge size") << head + "<text width=\"1e300\"/>\n</page></report>"
                                   << "out of range";
        // Qt's number conversion accepts "inf", so this has to be turned down separately, as if it
        // were no number.
        QTest::newRow("infinite") << head + "<text width=\"inf\"/>\n</page></report>"
                                  << "not a number";
        QTest::newRow("huge page") << QByteArray("<report version=\"1\"><page width=\"100000\"/></report>")
                                   << "out of range";
        // The page gives no width of its own, so the side margins, 150 + 60 = 210 together, are
        // measured against the default one.
        QTest::newRow("margins fill page")
            << QByteArray("<report version=\"1\"><page marginLeft=\"150\" marginRight=\"60\"/></report>") << "margins";
        QTest::newRow("band without type") << head + "<band y=\"1\"/>\n</page></report>"
                                           << "needs a type";
        QTest::newRow("bad band type") << head + "<band type=\"sidebar\"/>\n</page></report>"
                                       << "must be one of";
        QTest::newRow("bad colour") << head + "<text color=\"red\"/>\n</page></report>"
                                    << "not a colour";
        QTest::newRow("bad frame") << head + "<text frame=\"x\"/>\n</page></report>"
                                   << "frame";
        QTest::newRow("nested element in text") << head + "<text><text/></text>\n</page></report>"
                                                << "line 4";
        QTest::newRow("deep nesting") << head + QByteArray("<text>") + QByteArray(5000, 'x').replace('x', "<a>")
                                      << "line 4";
        // "AAAA" is valid base64 for three zero bytes, so the decoding works and it is the image
        // that cannot be read.
        QTest::newRow("bad picture") << head + "<picture>AAAA</picture>\n</page></report>"
                                     << "picture";
        QByteArray many = "<report version=\"1\">";
        // The loop includes maxPages itself, so the file has one page more than allowed: 101 for
        // the limit of 100 in the expected message.
        for (int i = 0; i <= TemplateFile::maxPages; ++i)
            many += "<page/>";
        QTest::newRow("too many pages") << many + "</report>"
                                        << "more than 100 pages";
        QTest::newRow("text between") << QByteArray("<report version=\"1\">stray</report>") << "unexpected text";
    }
    void brokenTemplatesAreReported()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        try {
            TemplateFile::parse(xml, "broken.frf");
            QFAIL("no error");
        } catch (const AppError& e) {
            // The prefix is demanded of every row, so even the empty input has to be reported with
            // a line number.
            QVERIFY2(e.message().startsWith("Report template \"broken.frf\", line "), qPrintable(e.message()));
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    void missingFileIsReported()
    {
        // The failure comes before there is any XML to parse, so only the path is looked for in
        // the message, not a line.
        try {
            TemplateFile::load("/nonexistent/x.frf");
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY(e.message().contains("/nonexistent/x.frf"));
        }
    }
};

ENOCELL_TEST(TestTemplateFile)
#include "TestTemplateFile.moc"
