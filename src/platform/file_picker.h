#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The open-file dialog for a single file.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // Lets the user pick one file whose name ends in "." + extension (or one of several, separated
    // by spaces: "html htm"); nullopt when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFile(QString extension) = 0;
};
