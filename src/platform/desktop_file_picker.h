#pragma once

#include "platform/file_picker.h"

// The desktop's open-file dialog, shown without blocking the event loop. Needs a QApplication.
class DesktopFilePicker : public FilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickFile(QString extension) override;
};
