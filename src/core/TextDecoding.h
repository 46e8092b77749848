#pragma once
#include <QByteArrayView>
#include <QString>

// Text files written on Windows come in the ANSI code page (Windows-1252 for
// the languages we ship), newer ones in UTF-8. Valid UTF-8 is read as UTF-8
// (a leading byte-order mark is dropped); anything else as Windows-1252, so
// accented letters survive either way.
QString decodeUtf8OrWindows1252(QByteArrayView bytes);

QString decodeWindows1252(QByteArrayView bytes);
