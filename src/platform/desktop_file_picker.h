#pragma once

#include "platform/file_picker.h"
#include "platform/portal_file_chooser.h"

#include <QDBusConnection>
#include <QStringList>

// The desktop's open-file dialog: the portal's where a portal answers on the session bus, else
// the toolkit's own in the application's palette (which the root view keeps in the app's
// theme). Shown without blocking the event loop. Needs a QApplication.
class DesktopFilePicker : public FilePicker
{
public:
    explicit DesktopFilePicker(QDBusConnection bus = QDBusConnection::sessionBus());
    QCoro::Task<std::optional<QString>> pickFile(QString extension) override;

private:
    QCoro::Task<std::optional<QString>> pickWithWidgetDialog(QString title, QStringList extensions);

    PortalFileChooser m_portal;
};
