// enocell-setup DIR [--demo]: makes a data directory from the shipped one.
#include "data/DataDirectorySetup.h"
#include "os/Errors.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: enocell-setup DIR [--demo]\n"
                             "Makes the data directory DIR (created when missing) with an empty cellar,\n"
                             "or with a demo cellar when --demo is given.\n");
        return 2;
    }
    try {
        DataDirectorySetup().make(args.first(), demo);
    } catch (const AppError& e) {
        std::fprintf(stderr, "enocell-setup: %s\n", e.what());
        return 1;
    }
    std::printf("Data directory ready: %s\n", qPrintable(args.first()));
    return 0;
}
