#pragma once
#include "report/Prepared.h"

class QPagedPaintDevice;
class QPageLayout;
class QPainter;

namespace report {

// Draws one prepared page with its top-left paper corner at the painter's
// origin, scale pixels per millimetre. Every output goes through here.
void paintPage(QPainter& painter, const PreparedReport& report, int page, double scale);

// The paper of a prepared page for a paged device (PDF writer, printer):
// its size and orientation, no margins.
QPageLayout pageLayoutFor(const PreparedPage& page);

// Pages from..to (0-based, inclusive), each on its own sheet of the device
// laid out as that page; the first sheet must already be laid out and begun.
void paintPages(QPagedPaintDevice& device, QPainter& painter, const PreparedReport& report, int from, int to,
                double dpi);

}
