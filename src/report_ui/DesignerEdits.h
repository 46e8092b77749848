#pragma once
// Making new objects for the designer, where to put them, and the clipboard.
#include "report_ui/DesignerDocument.h"

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>

namespace report::designer {

constexpr const char* clipboardMime = "application/x-enocell-report-objects";

// A new object of the kind, named, with the look of the page's other texts;
// its size is a sensible default, its position still to be set.
std::unique_ptr<ReportObject> newObject(const DesignerDocument& document, ObjectKind kind);
std::unique_ptr<BandObject> newBand(const DesignerDocument& document, BandType type, const QString& dataSet);

// Where a new object of this size goes: in the band chosen (or holding the
// selected object, or the first of the preferred types present), to the right
// of what the band holds; without a band, at the top-left of the printable area.
QPointF placeFor(const DesignerDocument& document, QSizeF size, std::initializer_list<BandType> preferred, double grid);

// Where a new object of this size goes when placed with a click (mm): at the
// click, snapped to the grid; where that covers an object, the free place of
// the band under the click nearest to it; with none there, as placeFor.
QPointF placeAtClick(const DesignerDocument& document, QSizeF size, QPointF click, double grid);

// The objects (with what their bands hold) as the clipboard carries them.
QByteArray copyObjects(const DesignerDocument& document, const QList<int>& indices);
// The objects of clipboard data, renamed to be unique on the page and moved so
// they do not cover what they were copied from; empty when the data is not ours.
DesignerDocument::Objects pasteObjects(const DesignerDocument& document, const QByteArray& data);

}
