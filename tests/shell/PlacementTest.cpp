/*
 * Checks that a window's position survives a close and a new showing through an ini file, and that
 * entries which cannot be used leave the window as it was. Each test works on its own form.ini in
 * a temporary directory. Some tests let FormPlacement write the file and read it back; the
 * data-driven one writes the section by hand first and then looks at the window's geometry after
 * show.
 */
#include "TestMain.h"

#include "widgets/FormPlacement.h"

#include <QDialog>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as an empty text, so the contains checks of the caller fail.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString& path, const QByteArray& text)
{
    // The destructor closes the file and flushes it, so the text is on disk when the caller makes
    // its FormPlacement.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}

// Window placements in the layout file: written when a window closes,
// applied when it is shown again, per section.
class PlacementTest : public QObject {
    Q_OBJECT
private:
    // Made anew before each test and deleted after it, which removes the directory with its
    // contents, so no test meets another's form.ini.
    QTemporaryDir* m_dir = nullptr;
    QString ini() const { return m_dir->filePath("form.ini"); }

private slots:
    void init() { m_dir = new QTemporaryDir; }
    void cleanup() { delete m_dir; }

    void writtenOnCloseAndReadBack()
    {
        {
            // The inner scope ends both the window and its placement before the file is read.
            QDialog window;
            FormPlacement placement(&window, "SCHEDA", ini());
            window.show();
            window.setGeometry(50, 60, 400, 300);
            window.close();
        }
        const QString text = readText(ini());
        QVERIFY(text.contains("[SCHEDA]"));
        for (const char* line : {"FormVersion=0", "Flags=0", "ShowCmd=1", "PixelsPerInch=96"})
            QVERIFY2(text.contains(line), line);
        QSettings stored(ini(), QSettings::IniFormat);
        // Left, top, right, bottom: 50+400=450 and 60+300=360. QSettings splits an unquoted comma
        // list into a string list, whose toString is empty, so this also needs the value to be
        // stored quoted.
        QCOMPARE(stored.value("SCHEDA/NormPos").toString(), QString("50,60,450,360"));
        QCOMPARE(stored.value("SCHEDA/MinMaxPos").toString(), QString("-1,-1,-1,-1"));

        QDialog again;
        FormPlacement placement(&again, "SCHEDA", ini());
        again.show();
        QCOMPARE(again.geometry(), QRect(50, 60, 400, 300));
        // Another window's section is its own.
        QDialog other;
        // The file has no INOUT section at this point, so the size set by hand must outlast the
        // showing.
        FormPlacement otherPlacement(&other, "INOUT", ini());
        other.resize(123, 45);
        other.show();
        QCOMPARE(other.size(), QSize(123, 45));
    }

    void savedWhenDestroyedOnScreen()
    {
        {
            auto* window = new QDialog;
            struct Holder {
                FormPlacement placement;
            };
            auto* holder = new Holder{FormPlacement(window, "INOUT", ini())};
            window->show();
            window->setGeometry(10, 20, 300, 200);
            // The window is never closed here, so the saving has to come from the placement's
            // destructor, which must run while the window still exists.
            delete holder; // as the window's member goes with it
            delete window;
        }
        // Right and bottom again: 10+300=310, 20+200=220.
        QCOMPARE(QSettings(ini(), QSettings::IniFormat).value("INOUT/NormPos").toString(), QString("10,20,310,220"));
    }

    void storedPlacementApplied_data()
    {
        QTest::addColumn<QByteArray>("section");
        // True when the normal geometry must become 30,40 with 600x400 (630-30, 440-40); false
        // when the test's own size must stay.
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("maximized");
        // As the Windows program wrote it: no quotes, CR LF.
        QTest::newRow("written elsewhere")
            << QByteArray("[MAIN]\r\nFormVersion=0\r\nFlags=0\r\nShowCmd=1\r\nPixelsPerInch=96\r\n"
                          "MinMaxPos=-1,-1,-1,-1\r\nNormPos=30,40,630,440\r\n")
            << true << false;
        // Flags, ShowCmd and PixelsPerInch are left out, so this row also needs a section without
        // them to be accepted.
        QTest::newRow("quoted") << QByteArray("[MAIN]\nFormVersion=0\nNormPos=\"30,40,630,440\"\n") << true << false;
        QTest::newRow("maximised") << QByteArray("[MAIN]\nFormVersion=0\nShowCmd=3\nNormPos=30,40,630,440\n") << true
                                   << true;
        // Only Flags=2 sets this row apart from the next one, and it alone decides between
        // maximised and normal.
        QTest::newRow("minimised from maximised")
            << QByteArray("[MAIN]\nFormVersion=0\nShowCmd=2\nFlags=2\nNormPos=30,40,630,440\n") << true << true;
        QTest::newRow("minimised comes back normal")
            << QByteArray("[MAIN]\nFormVersion=0\nShowCmd=2\nNormPos=30,40,630,440\n") << true << false;
        QTest::newRow("version below 0") << QByteArray("[MAIN]\nFormVersion=-1\nNormPos=30,40,630,440\n") << false
                                         << false;
        // A proper rectangle, 600 wide, refused only for where it lies.
        QTest::newRow("off every screen")
            << QByteArray("[MAIN]\nFormVersion=0\nNormPos=30000,40,30600,440\n") << false << false;
        QTest::newRow("not four numbers") << QByteArray("[MAIN]\nFormVersion=0\nNormPos=30,40,630\n") << false << false;
        // Left and right are both 30, so the width is 0.
        QTest::newRow("empty rectangle") << QByteArray("[MAIN]\nFormVersion=0\nNormPos=30,40,30,440\n") << false
                                         << false;
        QTest::newRow("other section only")
            << QByteArray("[SCHEDA]\nFormVersion=0\nNormPos=30,40,630,440\n") << false << false;
    }
    void storedPlacementApplied()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, applied);
        QFETCH(bool, maximized);
        writeText(ini(), section);
        QDialog window;
        FormPlacement placement(&window, "MAIN", ini());
        // Unlike the stored 600x400, so the size after show tells whether the placement was
        // applied.
        window.resize(250, 150);
        window.show();
        QCOMPARE(window.isMaximized(), maximized);
        // The geometry of a maximised window is the enlarged one; the stored rectangle is then
        // found in normalGeometry.
        const QRect normal = maximized ? window.normalGeometry() : window.geometry();
        if (applied)
            QCOMPARE(normal, QRect(30, 40, 600, 400));
        else
            QCOMPARE(window.size(), QSize(250, 150));
    }

    void extraKeysOfTheWindow()
    {
        QDialog window;
        FormPlacement placement(&window, "SCHEDA", ini());
        placement.setValue("Columns", "Descrizione,120;Anno,40");
        // A second object on the same section reads the value back, so it cannot come from the
        // first one's memory alone.
        QCOMPARE(FormPlacement(&window, "SCHEDA", ini()).value("Columns").toString(),
                 QString("Descrizione,120;Anno,40"));
        QCOMPARE(placement.value("Missing", 7).toInt(), 7);
    }
};
ENOCELL_TEST(PlacementTest)

#include "PlacementTest.moc"
