#pragma once

#include "platform/share_sheet.h"

#include <QDBusConnection>

// Linux has no share sheet: the file is shown selected in the file manager (FileManager1 over
// D-Bus); when no file manager answers, its folder is opened through the URL launcher.
class DesktopShareSheet : public ShareSheet
{
public:
    explicit DesktopShareSheet(QDBusConnection bus = QDBusConnection::sessionBus());
    QCoro::Task<bool> shareFile(QString path, QString text) override;

private:
    QDBusConnection m_bus;
};
