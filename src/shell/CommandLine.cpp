/*
 * Reads the command line once, left to right, taking the wine list option in either spelling and
 * stopping with a message at the first bad value.
 */
#include "shell/CommandLine.h"

#include "data/WineListSettings.h"

bool wineListAddressFromArguments(const QStringList& arguments, QString* address, QString* problem)
{
    const QString option = QStringLiteral("--serve-wine-list");
    address->clear();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString value;
        if (argument == option) {
            if (i + 1 >= arguments.size()) {
                *problem =
                    QStringLiteral("enocell: %1 needs [ADDRESS:]PORT, such as 8080 or 0.0.0.0:8080\n").arg(option);
                return false;
            }
            // Stepping past the value keeps the loop from reading it again as an argument.
            value = arguments.at(++i);
        } else if (argument.startsWith(option + QLatin1Char('='))) {
            // With "--serve-wine-list=8080" the option has 17 characters, so the value starts at
            // 18: "8080".
            value = argument.mid(option.size() + 1);
        } else {
            continue;
        }
        if (!data::WineListSettings::splitAddress(value, nullptr, nullptr)) {
            *problem = QStringLiteral("enocell: %1 %2: give a port (8080) or an address and a port (0.0.0.0:8080)\n")
                           .arg(option, value);
            return false;
        }
        *address = value.trimmed();
    }
    // An empty address here means the option was absent; given twice, the last one counts.
    return true;
}
