#pragma once

#include "platform/url_launcher.h"

// Opens links with the desktop's registered handlers.
class DesktopUrlLauncher : public UrlLauncher
{
private:
    bool openUrl(const QUrl &url) override;
};
