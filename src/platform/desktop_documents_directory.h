#pragma once

#include "platform/documents_directory.h"

// The user's documents directory as the desktop names it, created when missing.
class DesktopDocumentsDirectory : public DocumentsDirectory
{
public:
    std::optional<QString> path() override;
};
