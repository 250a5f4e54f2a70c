/*
 * Keeps the platform services in one shared Installed object and hands them out by reference. The
 * setters and installDesktopDefaults() fill its slots, and the accessors read them through
 * require(), so a service has to be installed before its first use.
 */
#include "platform/platform.h"

#include "platform/desktop_clipboard.h"
#include "platform/desktop_documents_directory.h"
#include "platform/desktop_file_picker.h"
#include "platform/desktop_share_sheet.h"
#include "platform/desktop_url_launcher.h"

namespace {

// Each slot owns its service and is null until one is installed.
struct Installed
{
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<UrlLauncher> urlLauncher;
    std::unique_ptr<DocumentsDirectory> documentsDirectory;
    std::unique_ptr<FilePicker> filePicker;
    std::unique_ptr<ShareSheet> shareSheet;
};

Installed &installed()
{
    // Built on the first call, so it is ready for whichever setter or accessor runs first, and
    // destroyed at program exit.
    static Installed services;
    return services;
}

template <typename T> T &require(const std::unique_ptr<T> &service)
{
    // Qt compiles this check out when assertions are disabled, so callers have to keep the order
    // themselves.
    Q_ASSERT_X(service, "Platform", "platform service used before it was installed");
    return *service;
}

} // namespace

namespace Platform {

Clipboard &clipboard()
{
    return require(installed().clipboard);
}
UrlLauncher &urlLauncher()
{
    return require(installed().urlLauncher);
}
DocumentsDirectory &documentsDirectory()
{
    return require(installed().documentsDirectory);
}
FilePicker &filePicker()
{
    return require(installed().filePicker);
}
ShareSheet &shareSheet()
{
    return require(installed().shareSheet);
}

// Assigning destroys the service installed before, so a reference obtained from the accessor
// earlier must not be used afterwards. The same holds for the setters below.
void setClipboard(std::unique_ptr<Clipboard> clipboard)
{
    installed().clipboard = std::move(clipboard);
}
void setUrlLauncher(std::unique_ptr<UrlLauncher> launcher)
{
    installed().urlLauncher = std::move(launcher);
}
void setDocumentsDirectory(std::unique_ptr<DocumentsDirectory> directory)
{
    installed().documentsDirectory = std::move(directory);
}
void setFilePicker(std::unique_ptr<FilePicker> picker)
{
    installed().filePicker = std::move(picker);
}
void setShareSheet(std::unique_ptr<ShareSheet> sheet)
{
    installed().shareSheet = std::move(sheet);
}

void installDesktopDefaults()
{
    Installed &services = installed();
    // Filled slots are left alone: a fake set beforehand stays, and a second call changes nothing.
    if (!services.clipboard)
        services.clipboard = std::make_unique<DesktopClipboard>();
    if (!services.urlLauncher)
        services.urlLauncher = std::make_unique<DesktopUrlLauncher>();
    if (!services.documentsDirectory)
        services.documentsDirectory = std::make_unique<DesktopDocumentsDirectory>();
    if (!services.filePicker)
        services.filePicker = std::make_unique<DesktopFilePicker>();
    if (!services.shareSheet)
        services.shareSheet = std::make_unique<DesktopShareSheet>();
}

} // namespace Platform
