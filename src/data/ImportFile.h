#pragma once
#include "data/RowSource.h"

#include <QString>
#include <memory>

namespace data {

// The rows of a file to import: a spreadsheet's first sheet (.xlsx, .ods)
// with its typed cells, or a CSV file read as text. Throws AppError when it
// cannot be read.
std::unique_ptr<RowSource> openImportFile(const QString& path);

}
