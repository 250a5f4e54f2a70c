#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Opens a link in an external application (browser, mail program, dialler).
// Every link goes through open() or openFolder(), which hand the system only what they accept:
// a stored text may hold anything, and the system opener would run a script URL, a local file or
// a launcher entry, hand a custom scheme to whatever claims it, or take "--help" as an option.
class UrlLauncher
{
public:
    // Web: http and https with a host. WithContact: those, and mailto: and tel: links.
    enum class Links { Web, WithContact };
    enum class Result {
        Opened,
        NotAWebLink, // not a link of the kinds asked for; the system was not asked
        SystemRefused, // the system did not open it
    };

    virtual ~UrlLauncher() = default;

    // Opens `text`, trimmed, when it is a link of the kinds `links` allows.
    Result open(const QString &text, Links links = Links::Web);
    // Shows an existing local folder in the file manager. True when the system accepted it.
    bool openFolder(const QString &path);

    // The URL `text` stands for when it is a link of the kinds `links` allows.
    [[nodiscard]] static std::optional<QUrl> openableUrl(const QString &text, Links links);

private:
    // Hands a checked URL to the system; true when it accepted it.
    virtual bool openUrl(const QUrl &url) = 0;
};
