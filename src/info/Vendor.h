#pragma once
#include <QString>

// The vendor's details as the about window shows them: fixed texts, the same
// in every language. The web address is a build setting.
namespace vendor {

inline QString name() { return QStringLiteral("Enocell Software"); }
inline QString postalAddress() { return QStringLiteral("Via delle Cantine 4 - 12051 Alba (CN)"); }
inline QString telephone() { return QStringLiteral("Tel. +39 0173 36 18 20"); }
inline QString webAddress() { return QStringLiteral(ENOCELL_VENDOR_URL); }

}
