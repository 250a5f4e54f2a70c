#pragma once

#include <QString>
#include <stdexcept>

// An SQLite failure, with SQLite's own message and result code.
class SqliteError : public std::runtime_error
{
public:
    SqliteError(const QString &message, int code)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {
    }
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};
