#pragma once

#include <QUrl>

// Opens a link in an external application (browser, dialler, mail program).
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    // True when the system accepted the link.
    virtual bool openUrl(const QUrl &url) = 0;
};
