#pragma once
#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>

// The seed of a run of random trials. The suite runs the fixed one, so that
// each run makes the same choices; the environment variable `name` holds a
// number to replay another run, or "random" to draw a new seed.
inline quint32 trialSeed(const char* name, quint32 fixed)
{
    const QString given = qEnvironmentVariable(name);
    if (given.isEmpty())
        return fixed;
    if (given == QLatin1String("random"))
        return QRandomGenerator::global()->generate() % 1000000;
    return given.toUInt();
}
