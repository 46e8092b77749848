#pragma once
#include <QFile>
#include <QString>
#include <QTest>

// A file kept in tests/fixtures/, by its path under that folder.
inline QString fixturePath(const QString& name) { return QStringLiteral(ENOCELL_TEST_FIXTURES "/") + name; }

// Fails the running test, naming the file, when a fixture it reads is missing,
// rather than letting the test go on with nothing and stop the program.
#define REQUIRE_FIXTURE(path) QVERIFY2(QFile::exists(path), qPrintable(QStringLiteral("fixture missing: ") + (path)))
