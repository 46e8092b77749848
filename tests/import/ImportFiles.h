#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include "Fixtures.h"

// The Access 2000 cellar of the Windows program that the conversion tests read.
inline QString accessFixture() { return fixturePath(QStringLiteral("access/cellar-access2000.mdb")); }

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file of a folder with its content, to show that nothing changed.
inline QMap<QString, QByteArray> folderContent(const QString& dir)
{
    QMap<QString, QByteArray> content;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        content.insert(name, fileBytes(QDir(dir).filePath(name)));
    return content;
}

// The fixture with one name of its catalogue or of a table's columns changed,
// same length, so the file stays readable. Names are stored in UTF-16.
inline QByteArray fixtureRenaming(const QString& from, const QString& to)
{
    QByteArray bytes = fileBytes(accessFixture());
    const QByteArray a(reinterpret_cast<const char*>(from.utf16()), from.size() * 2);
    const QByteArray b(reinterpret_cast<const char*>(to.utf16()), to.size() * 2);
    const qsizetype at = bytes.indexOf(a);
    if (at >= 0 && a.size() == b.size() && bytes.indexOf(a, at + 1) < 0)
        bytes.replace(at, a.size(), b);
    else
        bytes.clear();
    return bytes;
}
