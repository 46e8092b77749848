#include "Keystrokes.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace bench {

void typeAndErase(QLineEdit* box, const QString& text, Figures& typing, Figures& erasing,
                  const std::function<void(const QString&)>& afterKey)
{
    for (QChar c : text) {
        typing.add(measured([&] {
            QTest::keyClicks(box, QString(c));
            QCoreApplication::processEvents();
        }));
        if (afterKey)
            afterKey(box->text());
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        erasing.add(measured([&] {
            QTest::keyClick(box, Qt::Key_Backspace);
            QCoreApplication::processEvents();
        }));
        if (afterKey)
            afterKey(box->text());
    }
}

}
