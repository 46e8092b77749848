/*
 * Puts messages and questions to the user through one replaceable box. StyledMessageBox adds the
 * application title as caption and calls show() on whatever current() returns: the unattended box
 * first, then an installed one, then the real one. The real box builds a QMessageBox for each
 * call, runs it modally and turns the clicked button into a bool or an index. The selection and
 * the button translation are file-wide state, read again at each use.
 */
#include "os/MessageBox.h"

#include "os/ApplicationTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

class StandardErrorBox : public MessageBox {
public:
    bool show(Kind kind, const QString& caption, const QString& text, QWidget*) override
    {
        // Simplifying folds line breaks and runs of spaces, so a text of several lines is logged
        // as one.
        qWarning("%s: %s", qPrintable(caption), qPrintable(text.simplified()));
        return kind != Kind::Question;
    }
};

UserText::Translate translation;
MessageBox realBox;
StandardErrorBox unattendedBox;
MessageBox* installed = nullptr;
bool unattended = false;

}

bool MessageBox::show(Kind kind, const QString& caption, const QString& text, QWidget* parent)
{
    // Without a parent the box attaches to the active window; if there is none either, it stands
    // on its own.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (kind) {
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.addButton(QMessageBox::Ok);
        break;
    case Kind::Notice:
        box.setIcon(QMessageBox::Information);
        box.addButton(QMessageBox::Ok);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.addButton(QMessageBox::Ok);
        break;
    case Kind::Question: {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(UserText("[PULSANTE_SI]", "&Yes").text(translation), QMessageBox::YesRole);
        QPushButton* no = box.addButton(UserText("[PULSANTE_NO]", "&No").text(translation), QMessageBox::NoRole);
        // No is both the default and the escape button, so Enter on the untouched box, Escape and
        // the close box all give false.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    }
    // Reached by the kinds with a lone OK button; the result is true however the box was closed.
    box.exec();
    return true;
}

int MessageBox::choose(const QString& caption, const QString& text, const QStringList& buttons, QWidget* parent)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QList<QPushButton*> added;
    for (int i = 0; i < buttons.size(); ++i) {
        // Three buttons get accept, destructive and reject in turn. A single button takes the
        // first case and is accept, though it also serves as the escape button below.
        const auto role = i == 0                    ? QMessageBox::AcceptRole
                          : i == buttons.size() - 1 ? QMessageBox::RejectRole
                                                    : QMessageBox::DestructiveRole;
        added << box.addButton(buttons.at(i), role);
    }
    // With no buttons to offer, the box is not shown and the answer is -1.
    if (added.isEmpty())
        return -1;
    box.setDefaultButton(added.first());
    box.setEscapeButton(added.last());
    box.exec();
    // The platform may arrange buttons by role, so the index is looked up in the caller's order. A
    // click that matches no button counts as the last one.
    const int chosen = int(added.indexOf(static_cast<QPushButton*>(box.clickedButton())));
    return chosen < 0 ? int(added.size()) - 1 : chosen;
}

MessageBox& MessageBox::current()
{
    // Tested first, so that it wins over an installed box.
    if (unattended)
        return unattendedBox;
    return installed ? *installed : realBox;
}

void MessageBox::setUnattended(bool on) { unattended = on; }

void MessageBox::setTranslation(UserText::Translate translate) { translation = std::move(translate); }

void MessageBox::install(MessageBox* box) { installed = box; }

void StyledMessageBox::warning(const QString& text, QWidget* parent) const
{
    MessageBox::current().show(MessageBox::Kind::Warning, applicationTitle(), text, parent);
}

bool StyledMessageBox::question(const QString& text, QWidget* parent) const
{
    return MessageBox::current().show(MessageBox::Kind::Question, applicationTitle(), text, parent);
}

void StyledMessageBox::notice(const QString& text, QWidget* parent) const
{
    MessageBox::current().show(MessageBox::Kind::Notice, applicationTitle(), text, parent);
}
