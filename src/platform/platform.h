#pragma once

#include "platform/clipboard.h"
#include "platform/documents_directory.h"
#include "platform/file_picker.h"
#include "platform/share_sheet.h"
#include "platform/url_launcher.h"

#include <memory>

// The platform services in use. main installs the desktop implementations; tests install fakes.
// Each accessor returns the installed object (never null once installDesktopDefaults ran).
namespace Platform {
Clipboard &clipboard();
UrlLauncher &urlLauncher();
DocumentsDirectory &documentsDirectory();
FilePicker &filePicker();
ShareSheet &shareSheet();

void setClipboard(std::unique_ptr<Clipboard> clipboard);
void setUrlLauncher(std::unique_ptr<UrlLauncher> launcher);
void setDocumentsDirectory(std::unique_ptr<DocumentsDirectory> directory);
void setFilePicker(std::unique_ptr<FilePicker> picker);
void setShareSheet(std::unique_ptr<ShareSheet> sheet);

// Installs the desktop implementation of every service that has none yet.
void installDesktopDefaults();
} // namespace Platform
