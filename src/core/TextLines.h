#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// Line handling shared by language files and report-object texts: a line ends
// at CR, LF or CR LF, and a terminator at the very end adds no empty line.
QStringList splitLines(QStringView text);

// Every line followed by CR LF, the form in which texts are joined for
// translation and language files are written.
QString joinLinesCrLf(const QStringList& lines);
