#pragma once
#include <QIcon>

namespace report {

// The tool bar's pictures for the designer's own commands, drawn rather than
// shipped so they scale with the screen.
enum class DesignerIcon { Text, Line, Shape, Picture, Barcode, Band, Field, Grid, Preview, PageSetup };
QIcon designerIcon(DesignerIcon which);

}
