#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The site texts that decide what kind of link a reference holds, in one place for the source
// icon and the link parser. Every test is a plain, case-sensitive substring match on the text it
// is given (the whole link, or for news hosts the host), so a look-alike anywhere in it counts.
class LinkKind
{
public:
    LinkKind() = delete;

    // "youtu.be" or "youtube.com".
    [[nodiscard]] static bool isYouTube(QStringView url);
    // The same for a link given as UTF-8 (the names sought are ASCII, so the bytes decide alike).
    [[nodiscard]] static bool isYouTube(QByteArrayView url);
    // "maps.app.goo" or "google.com/maps".
    [[nodiscard]] static bool isGoogleMaps(QStringView url);
    // "wikipedia.org".
    [[nodiscard]] static bool isWikipedia(QStringView url);
    // "youtube", "maps", "wikipedia", "news", "google", "image" or "web", tested in that order.
    [[nodiscard]] static QString sourceType(QStringView url);
    // A news site by its host, for the link parser's suggestion. Its list is one longer than the
    // source type's: a link parsed as news keeps the plain web icon on those sites.
    [[nodiscard]] static bool isNewsHost(QStringView host);
    // Looser host tests of the link parser's suggestion for pages it reads itself: "youtu", "google".
    [[nodiscard]] static bool isVideoHost(QStringView host);
    [[nodiscard]] static bool isGoogleHost(QStringView host);
};
