#pragma once

#include <QString>
#include <optional>

// The user's documents directory, created when missing.
class DocumentsDirectory
{
public:
    virtual ~DocumentsDirectory() = default;
    // nullopt when there is none and it cannot be created.
    [[nodiscard]] virtual std::optional<QString> path() = 0;
};
