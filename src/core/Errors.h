#pragma once
#include "core/UserText.h"

#include <QString>
#include <exception>
#include <string>

// A failure the user can meet. It carries its message as a text to translate,
// and the one error guard shows it in the language in use.
class AppError : public std::exception {
public:
    explicit AppError(UserText text) : m_text(std::move(text)), m_utf8(m_text.english().toStdString()) {}
    explicit AppError(const char* value) : AppError(UserText(QString::fromUtf8(value))) {}
    const UserText& text() const noexcept { return m_text; }
    // The message in English, for logs, the command line and the developer.
    QString message() const { return m_text.english(); }
    QString message(const UserText::Translate& translate) const { return m_text.text(translate); }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    UserText m_text;
    std::string m_utf8;
};

// The silent abort: unwinds to the event loop after the code that raised it has
// already told the user what happened. Never displayed.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

// A fault of the program's own code rather than of the data or the user's
// input: the user is told that the operation was not carried out; the detail
// (which names the program's own tables and fields) is for the bug report.
inline AppError programFault(const QString& detail)
{
    return AppError(UserText("[ERR_PROGRAMMA]",
                             "The program met a fault of its own and did not carry out this "
                             "operation; please report it with this detail: %1",
                             {detail}));
}

// The failures of file access that every layer meets, worded once.
inline AppError cannotOpenFile(const QString& path)
{
    return AppError(UserText("[ERR_FILE_APERTURA]", "Cannot open file %1", {path}));
}

inline AppError cannotCreateFile(const QString& path)
{
    return AppError(UserText("[ERR_FILE_CREAZIONE]", "Cannot create file %1", {path}));
}

inline AppError cannotCreateFolder(const QString& path)
{
    return AppError(UserText("[ERR_CARTELLA_CREAZIONE]", "Cannot create the folder %1", {path}));
}
