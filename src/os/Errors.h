#pragma once
#include <QString>
#include <exception>
#include <string>

// A failure the user can meet: the message is the text shown to the user by the
// general error display.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The silent abort: unwinds to the event loop after the code that raised it has
// already told the user what happened. Never displayed.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};
