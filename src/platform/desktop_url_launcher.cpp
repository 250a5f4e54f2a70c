/*
 * Rejects an invalid URL before it reaches the desktop's handler.
 */
#include "platform/desktop_url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::openUrl(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
