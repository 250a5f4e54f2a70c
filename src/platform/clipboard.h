#pragma once

#include <QString>
#include <optional>

// The system clipboard, plain text only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // nullopt when the clipboard cannot be read; an empty text when it holds no text.
    [[nodiscard]] virtual std::optional<QString> readText() = 0;
    virtual void writeText(const QString &text) = 0;
};
