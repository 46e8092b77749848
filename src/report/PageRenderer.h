#pragma once
#include "report/Prepared.h"

class QPainter;

namespace report {

// Draws one prepared page with its top-left paper corner at the painter's
// origin, scale pixels per millimetre. Every output goes through here.
void paintPage(QPainter& painter, const PreparedReport& report, int page, double scale);

}
