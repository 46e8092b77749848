#include "data/ImportFile.h"

#include "data/CsvReader.h"

namespace data {

std::unique_ptr<RowSource> openImportFile(const QString& path) { return std::make_unique<CsvSource>(path); }

}
