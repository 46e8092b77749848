#pragma once
#include <QString>

namespace db {

// A table or column name as SQL quotes it, whatever characters it holds.
inline QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}
