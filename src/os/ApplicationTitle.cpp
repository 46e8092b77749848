/*
 * Keeps one program-wide title, created on first use and empty until set.
 */
#include "os/ApplicationTitle.h"

namespace {
QString& title()
{
    static QString value;
    return value;
}
}

QString applicationTitle() { return title(); }

void setApplicationTitle(const QString& value) { title() = value; }
