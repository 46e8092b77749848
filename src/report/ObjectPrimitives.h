#pragma once
#include "report/Prepared.h"
#include "report/Template.h"

#include <QRectF>
#include <QStringList>
#include <vector>

namespace report {

// The drawing primitives of one template object placed at r (mm on the page):
// a text's fill, its lines (already broken, lineHeight apart, in the prepared
// report's font) and frame; a line; a shape; a picture; a bar code of the
// value in lines' first line.
void appendPrimitives(const ReportObject& object, const QRectF& r, const QStringList& lines, double lineHeight,
                      int font, PreparedReport& report, std::vector<Primitive>& items);

}
