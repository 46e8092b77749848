#pragma once
#include "core/UserText.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The program's one message box. Warnings have OK; questions have Yes and No
// ("&Sì" and "&No" in Italian, from the language in use) and only Yes goes
// ahead; notices are the plain box that ends an operation; errors are the
// general error display. Tests install a scripted box.
class MessageBox {
public:
    enum class Kind { Warning, Question, Notice, Error };
    virtual ~MessageBox() = default;

    // Returns true for OK or Yes.
    virtual bool show(Kind kind, const QString& caption, const QString& text, QWidget* parent);
    // A question with buttons of its own: the first is the default, the last
    // is what Escape and the close box choose. Returns the index chosen.
    virtual int choose(const QString& caption, const QString& text, const QStringList& buttons, QWidget* parent);

    // The language of the question buttons; the program installs its own once
    // its language is known (none: English).
    static void setTranslation(UserText::Translate translate);

    static MessageBox& current();
    static void install(MessageBox* box); // not owned; nullptr restores the real one

    // While the program ends on the system's word nobody is there to answer:
    // every message goes to the standard error instead, over any box
    // installed, and a question is answered No.
    static void setUnattended(bool unattended);
};

class ScriptedMessageBox : public MessageBox {
public:
    struct Shown {
        Kind kind;
        QString caption;
        QString text;
    };
    bool show(Kind kind, const QString& caption, const QString& text, QWidget*) override
    {
        shown.append({kind, caption, text});
        if (kind != Kind::Question)
            return true;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    int choose(const QString& caption, const QString& text, const QStringList& buttons, QWidget*) override
    {
        shown.append({Kind::Question, caption, text});
        offered << buttons;
        return choices.isEmpty() ? int(buttons.size()) - 1 : choices.takeFirst();
    }
    QList<bool> answers; // answers to questions in order; none left = No
    QList<int> choices;  // buttons chosen in order; none left = the last (Cancel)
    QList<QStringList> offered;
    QList<Shown> shown;
    QStringList texts() const
    {
        QStringList all;
        for (const auto& s : shown)
            all << s.text;
        return all;
    }
};

// The program's styled message box: warnings with OK, questions with Yes
// and No, captioned with the application title.
class StyledMessageBox {
public:
    void warning(const QString& text, QWidget* parent = nullptr) const;
    bool question(const QString& text, QWidget* parent = nullptr) const;
    // The plain box that ends an operation.
    void notice(const QString& text, QWidget* parent = nullptr) const;
};
