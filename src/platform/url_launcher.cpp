/*
 * Parses text strictly into a URL and checks folders on disk, so that openUrl(), which a subclass
 * supplies, is reached only with input that passed.
 */
#include "platform/url_launcher.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

std::optional<QUrl> UrlLauncher::openableUrl(const QString &text, Links links)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // QUrl keeps the scheme in lower case, so "HTTPS:" is "https" here.
    const QString scheme = url.scheme();
    if (scheme == u"http"_s || scheme == u"https"_s) {
        if (url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    if (links == Links::WithContact && (scheme == u"mailto"_s || scheme == u"tel"_s) && url.host().isEmpty()
        && !url.path().isEmpty())
        return url;
    return std::nullopt;
}

UrlLauncher::Result UrlLauncher::open(const QString &text, Links links)
{
    const std::optional<QUrl> url = openableUrl(text, links);
    if (!url)
        return Result::NotAWebLink;
    return openUrl(*url) ? Result::Opened : Result::SystemRefused;
}

bool UrlLauncher::openFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isAbsolute() || !folder.isDir())
        return false;
    return openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}
