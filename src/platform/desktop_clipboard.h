#pragma once

#include "platform/clipboard.h"

// The system clipboard through the GUI application.
class DesktopClipboard : public Clipboard
{
public:
    std::optional<QString> readText() override;
    void writeText(const QString &text) override;
};
