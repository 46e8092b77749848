#include "TestMain.h"
#include "TestFont.h"

#include "report/Report.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

namespace testing_support {
std::vector<std::pair<const char*, Factory>>& registry()
{
    static std::vector<std::pair<const char*, Factory>> classes;
    return classes;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString fontError = testing_support::installTestFont();
    if (!fontError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fontError));
        return 1;
    }
    // Templates are looked for beside the program too: an empty folder of the
    // tests' own stands in for the build folder the test program lies in.
    QTemporaryDir programFolder;
    if (!programFolder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(programFolder.errorString()));
        return 1;
    }
    report::Report::setProgramFolder(programFolder.path());
    // "-c ClassName" runs one class; other arguments go to Qt Test.
    QStringList args = app.arguments();
    QString only;
    int at = args.indexOf("-c");
    if (at > 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }
    int failed = 0, ran = 0;
    for (auto& [name, make] : testing_support::registry()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> test(make());
        // Qt Test names the class only; a second run of it says which it is.
        if (QLatin1String(name) != QLatin1String(test->metaObject()->className())) {
            std::printf("********* %s *********\n", name);
            std::fflush(stdout);
        }
        // Qt Test reports an exception that escapes a test function and throws
        // it on; the class has failed, the classes after it still run.
        try {
            failed += QTest::qExec(test.get(), args) != 0 ? 1 : 0;
        } catch (...) {
            std::fprintf(stderr, "%s stopped by an exception\n", name);
            ++failed;
        }
        ++ran;
    }
    std::printf("%d passed, %d failed\n", ran - failed, failed);
    return failed == 0 ? 0 : 1;
}
