#pragma once
#include <QString>
#include <QStringList>

// The one option of the program: "--serve-wine-list [ADDRESS:]PORT" (or
// "--serve-wine-list=[ADDRESS:]PORT") serves the wine list's page for the
// whole run, on a terminal that serves it all day. Any other argument is left
// to the toolkit, as before. False, with the reason for the standard error,
// when the option is given without a valid address.
bool wineListAddressFromArguments(const QStringList& arguments, QString* address, QString* problem);
