/*
 * Asks Qt for the writable documents location and ensures it exists on each call.
 */
#include "platform/desktop_documents_directory.h"

#include <QDir>
#include <QStandardPaths>

std::optional<QString> DesktopDocumentsDirectory::path()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds for a directory that already exists.
    if (location.isEmpty() || !QDir().mkpath(location))
        return std::nullopt;
    return location;
}
