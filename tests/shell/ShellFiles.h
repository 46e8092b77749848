/*
 * Helpers for the shell tests that read, digest and write files, empty a data directory and tell
 * whether the main window was made. The two reading functions return an empty array when the file
 * cannot be opened.
 */
#pragma once
#include "RunningProgram.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

inline QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // On failure QVERIFY returns from this helper, not from the test that called it.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Whether the start got past the main window's creation.
// A data directory with nothing of a cellar in it.
inline void emptyFolder(TempDataDir& dir)
{
    QDir folder(dir.path());
    for (const QString& name : folder.entryList(QDir::Files))
        QVERIFY(folder.remove(name));
    // rmdir succeeds just on an empty folder.
    QVERIFY(folder.rmdir(QStringLiteral("archivi")));
}

// The pointer is tested first, so created() is not called on a missing window.
inline bool started(const RunningProgram& p) { return p.program->MainForm && p.program->MainForm->created(); }
