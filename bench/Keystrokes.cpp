/*
 * Simulates a user typing into a line edit and erasing again, with one cost recorded per key.
 * Pending events are processed inside each measurement, so the work a key sets off there counts as
 * its cost; the callback runs outside it.
 */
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
            // Characters beyond ASCII have no key of their own: typed as
            // the text of a key.
            if (c.unicode() < 0x80)
                QTest::keyClicks(box, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QCoreApplication::processEvents();
        }));
        if (afterKey)
            afterKey(box->text());
    }
    // As many Backspaces as characters typed, so both sets of figures get the same number of
    // entries.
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
