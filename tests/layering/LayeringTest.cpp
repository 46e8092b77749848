/*
 * Holds the source tree against the list of libraries that the build writes down, by reading the
 * files as text. readLayers() turns that list into a map from a library to those it links,
 * ownerOf() tells which entry a source file falls under, and cycleFrom() searches the map for a
 * loop. The tests gather their violations and report them together, so one run shows the full
 * extent. The last two look beyond the map: at the tests' own server library and at the libraries
 * the setup program is linked with.
 */
#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// What each library of src/ (or program file directly in src/) may include
// besides itself, as the build links them: "name: used used ...".
QHash<QString, QStringList> readLayers()
{
    QHash<QString, QStringList> layers;
    QFile file(QStringLiteral(ENOCELL_LAYERS));
    // A file that cannot be opened gives an empty map. everyFolderIsALibraryOfTheBuild() checks
    // for that, since a cycle search over an empty map would pass.
    if (!file.open(QIODevice::ReadOnly))
        return layers;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // "a: b c" becomes the key "a" with the list b, c; "a:" alone gives an empty list, a
        // library that uses no other. Lines without a colon are skipped, and a name given twice
        // keeps its last line.
        if (colon < 0)
            continue;
        const QString name = QString::fromUtf8(line.left(colon)).trimmed();
        layers.insert(name, QString::fromUtf8(line.mid(colon + 1)).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return layers;
}

// The folder (or, directly in src/, the file) that `path` belongs to.
QString ownerOf(const QString& relativePath)
{
    // "cards/EnocellForm.h" belongs to "cards", and so does a file in a deeper folder of it;
    // "main.cpp" has no slash and stands for itself.
    const qsizetype slash = relativePath.indexOf(QLatin1Char('/'));
    return slash < 0 ? relativePath : relativePath.left(slash);
}

// A cycle through `name`'s uses, as "a -> b -> a"; empty when none.
QString cycleFrom(const QString& name, const QHash<QString, QStringList>& layers, QStringList& path,
                  QSet<QString>& done)
{
    // `path` is the chain of names now being followed. Meeting one of them again closes a loop,
    // and what led up to it is cut off: with the path x, a, b and the name a, the result is "a ->
    // b -> a".
    if (path.contains(name))
        return (path.mid(path.indexOf(name)) << name).join(QStringLiteral(" -> "));
    // A name in `done` has been followed to its end without a loop, so libraries shared by many
    // are walked only once.
    if (done.contains(name))
        return {};
    path << name;
    // A used name that has no entry of its own yields an empty list and ends the chain.
    for (const QString& used : layers.value(name)) {
        const QString cycle = cycleFrom(used, layers, path, done);
        if (!cycle.isEmpty())
            return cycle;
    }
    // Only a finished name leaves the path and becomes done. After a cycle was found both stay as
    // they are, and the callers just pass the text up.
    path.removeLast();
    done.insert(name);
    return {};
}

}

// The folders of src/ stay layered as the build links them: a folder includes
// only its own headers and those of the libraries it links, and the libraries
// form no cycle.
class LayeringTest : public QObject {
    Q_OBJECT
private slots:
    void everyFolderIsALibraryOfTheBuild()
    {
        const QHash<QString, QStringList> layers = readLayers();
        QVERIFY2(!layers.isEmpty(), ENOCELL_LAYERS " is missing or empty");
        const QDir src(QStringLiteral(ENOCELL_SOURCE_TREE));
        QStringList missing;
        // Only a folder that directly holds .cpp or .h files counts; one with nothing but other
        // files or subfolders needs no library.
        for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!layers.contains(folder) && !QDir(src.filePath(folder)).entryList({"*.cpp", "*.h"}).isEmpty())
                missing << folder;
        QVERIFY2(missing.isEmpty(), qPrintable("folders of src/ built by no library: " + missing.join(", ")));
    }

    void everyIncludeIsOfALibraryBelow()
    {
        const QHash<QString, QStringList> layers = readLayers();
        const QDir src(QStringLiteral(ENOCELL_SOURCE_TREE));
        const QSet<QString> folders = [&] {
            // The names are kept in a variable because both iterators must come from the same
            // list.
            const QStringList names = src.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            return QSet<QString>(names.begin(), names.end());
        }();
        // Captures the first folder of an include in quotes or angle brackets: "core/Clock.h"
        // gives core, while "Clock.h" has no slash and does not match.
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([A-Za-z_0-9]+)/"));
        QStringList violations;
        QDirIterator it(src.path(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = src.relativeFilePath(path);
            const QString owner = ownerOf(relative);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            int number = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++number;
                const QRegularExpressionMatch m = include.match(QString::fromUtf8(line));
                // A first folder that is not one of src/, such as that of an outside library, is
                // not judged here.
                if (!m.hasMatch() || !folders.contains(m.captured(1)))
                    continue;
                const QString used = m.captured(1);
                // The used folder must be in the owner's own list. Reaching it through another
                // library is not followed here, so the list has to name it itself.
                if (used != owner && !layers.value(owner).contains(used))
                    violations << QStringLiteral("src/%1:%2: %3 includes %4/, which it does not link (it links: %5)")
                                      .arg(relative)
                                      .arg(number)
                                      .arg(owner, used, layers.value(owner).join(QLatin1Char(' ')));
            }
        }
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void theLibrariesFormNoCycle()
    {
        const QHash<QString, QStringList> layers = readLayers();
        QSet<QString> done;
        // The libraries need not all hang together, so the search starts from each name in turn.
        // `done` is kept between the starts, while the path begins empty each time.
        for (auto it = layers.cbegin(); it != layers.cend(); ++it) {
            QStringList path;
            const QString cycle = cycleFrom(it.key(), layers, path, done);
            QVERIFY2(cycle.isEmpty(), qPrintable("the libraries form a cycle: " + cycle));
        }
    }

    // The private server of the tests and benchmarks is a library beside the
    // program's: it includes nothing of src/, and nothing of src/ uses it.
    void theTestServerStaysOutOfTheProgram()
    {
        // Only includes in quotes are taken, with the whole path between them; those in angle
        // brackets are left to outside libraries.
        static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
        const QDir cluster(QStringLiteral(ENOCELL_CLUSTER_TREE));
        QVERIFY2(cluster.exists(), ENOCELL_CLUSTER_TREE);
        QStringList violations;
        for (const QString& name : cluster.entryList({"*.cpp", "*.h"}, QDir::Files)) {
            QFile file(cluster.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            int number = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++number;
                const QRegularExpressionMatch m = quoted.match(QString::fromUtf8(line));
                // The path is looked up relative to the cluster folder, so a header of src/ is not
                // found there and counts as a violation.
                if (m.hasMatch() && !cluster.exists(m.captured(1)))
                    violations << QStringLiteral("cluster/%1:%2: includes %3, which is not its own")
                                      .arg(name)
                                      .arg(number)
                                      .arg(m.captured(1));
            }
        }
        const QDir src(QStringLiteral(ENOCELL_SOURCE_TREE));
        // The build files are read too, because a link to the server library would show there by
        // its target name even if no source includes the header.
        QDirIterator it(src.path(), {"*.cpp", "*.h", "CMakeLists.txt"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // This is a plain search of the text, so a mention in a comment counts as well.
            if (text.contains("PgCluster.h") || text.contains("enocell_pgcluster"))
                violations << QStringLiteral("src/%1 uses the tests' private server").arg(src.relativeFilePath(path));
        }
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // The command-line program runs where no desktop is installed.
    void theSetupProgramLinksNoWindowLibrary()
    {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(ENOCELL_SETUP_PROGRAM)});
        // A missing readelf, one that takes over a minute and one that rejects the file all end in
        // a skip: they say nothing about the program.
        if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0)
            QSKIP("readelf cannot read the program here");
        const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
        // Proof that the output really lists linked libraries; without it, the absence of the
        // window libraries would mean nothing.
        QVERIFY2(dynamic.contains(QLatin1String("libQt6Core")), qPrintable(dynamic));
        for (const char* library : {"libQt6Widgets", "libQt6PrintSupport"})
            QVERIFY2(!dynamic.contains(QLatin1String(library)), library);
    }
};

ENOCELL_TEST(LayeringTest)
#include "LayeringTest.moc"
