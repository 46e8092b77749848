/*
 * Loads the four faces of the test font from the fixtures, then makes it the font of the
 * application and of the reports. The first face that fails ends the work with a message, before
 * either default is changed.
 */
#include "TestFont.h"

#include "report/TextMeasure.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace testing_support {

QString installTestFont()
{
    const char* faces[] = {"Regular", "Bold", "Oblique", "BoldOblique"};
    for (const char* face : faces) {
        const QString path =
            QStringLiteral(ENOCELL_TEST_FIXTURES "/fonts/EnocellTestSans-%1.ttf").arg(QLatin1String(face));
        if (!QFile::exists(path))
            return QStringLiteral("test font missing: %1").arg(path);
        const int id = QFontDatabase::addApplicationFont(path);
        // An id of -1 means Qt could not read the file; the family check also catches a file
        // holding another font.
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(testFontFamily)))
            return QStringLiteral("test font not loaded: %1").arg(path);
    }
    QFont font(QLatin1String(testFontFamily), 9);
    // A family the machine also has must not take the place of ours.
    font.setFamilies({QLatin1String(testFontFamily)});
    QApplication::setFont(font);
    report::setFamilyOverride(QLatin1String(testFontFamily));
    return {};
}

}
