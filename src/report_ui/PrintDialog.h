#pragma once
#include "report/Prepared.h"

class QWidget;

namespace report {

// Shows the printer dialog (through Modal), with the report's page range
// offered, and prints the chosen pages; false when cancelled or empty.
// Throws AppError when the chosen printer cannot be used.
bool printReport(const PreparedReport& report, QWidget* parent);

}
