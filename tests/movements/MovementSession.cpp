/*
 * Opens the load and unload window under a queued script and reads back what it stored, straight
 * from the database and not through the program's own tables. The drive helpers send real key and
 * mouse events, so focus and enabled state count as they do for a user.
 */
#include "MovementSession.h"

#include "movements/InOutForm.h"
#include "widgets/DBGrid.h"

#include <QTest>

void MovementSession::openWindow(const std::function<void(TfrmInOut&)>& script)
{
    modal.scripts << [script](QDialog& shown) {
        auto& window = static_cast<TfrmInOut&>(shown);
        script(window);
        if (window.isVisible())
            window.close(); // the close box
    };
    main().MovimentiClick();
}

QVariant MovementSession::journal(const QString& column, int row) const
{
    // A column name cannot be bound as a parameter, so it is put into the text of the query. Row 0
    // is the oldest ID.
    return dir.scalar(
        QStringLiteral("SELECT \"%1\" FROM \"Giornale\" ORDER BY \"ID\" LIMIT 1 OFFSET %2").arg(column).arg(row));
}

int MovementSession::journalRows() const
{
    return dir.scalar(QStringLiteral("SELECT count(*) FROM \"Giornale\"")).toInt();
}

QVariant MovementSession::card(qint64 id, const QString& column) const
{
    return dir.scalar(QStringLiteral("SELECT \"%1\" FROM \"Schede\" WHERE \"ID\" = ?").arg(column), {id});
}

QStringList MovementSession::errors() const
{
    QStringList texts;
    for (const auto& shown : box.shown)
        if (shown.kind == MessageBox::Kind::Error)
            texts << shown.text;
    return texts;
}

namespace drive {

void type(QWidget* box, const QString& text)
{
    box->setFocus();
    // Emptying the box first makes an empty text work too: typing "" sends no keys at all.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void clickRow(TfrmInOut& window, int row)
{
    auto* grid = window.findChild<DBGrid*>(QStringLiteral("DBGrid1"));
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

}
