#include "data/ImportFile.h"

#include "core/RegularFile.h"
#include "data/CsvReader.h"
#include "data/SheetExport.h"
#include "data/SheetReader.h"

#include <QFile>

namespace data {

std::unique_ptr<RowSource> openImportFile(const QString& path)
{
    // A workbook by its name, or by the zip it is whatever its name.
    bool zip = sheetKindOf(path).has_value();
    if (!zip) {
        QFile file;
        RegularFile::openOrThrow(file, path);
        zip = file.peek(4) == QByteArray("PK\x03\x04", 4);
    }
    if (zip)
        return std::make_unique<SheetSource>(path);
    return std::make_unique<CsvSource>(path);
}

}
