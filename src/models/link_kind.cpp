/*
 * Decides what kind of site a link points to by searching its text for fixed fragments, without
 * taking the address apart. sourceType runs its tests in turn and the first match settles the
 * answer, so their order is part of the result. The host tests stand apart from that chain.
 * Nothing is kept between calls.
 */
#include "models/link_kind.h"

#include <initializer_list>

namespace {

// ASCII, so that a link's UTF-8 bytes are searched for them directly.
constexpr auto kYouTubeShortHost = "youtu.be";
constexpr auto kYouTubeDomain = "youtube.com";
constexpr auto kMapsShortHostPrefix = u"maps.app.goo";
constexpr auto kGoogleMapsPath = u"google.com/maps";
constexpr auto kWikipediaDomain = u"wikipedia.org";
constexpr auto kBbcDomain = u"bbc.co";
constexpr auto kGoogleShareDomain = u"share.google";
constexpr auto kGoogleSitesHostPrefix = u"sites.google";
constexpr auto kGoogleDocsHostPrefix = u"docs.google";
constexpr auto kImageShareHostPrefix = u"photos.app.goo";
constexpr auto kGoogleShortDomain = u"goo.gl";

bool containsAny(QStringView text, std::initializer_list<const char16_t *> needles)
{
    for (const char16_t *needle : needles) {
        if (text.contains(QStringView(needle)))
            return true;
    }
    return false;
}

} // namespace

bool LinkKind::isYouTube(QStringView url)
{
    // Converted so that both overloads run the one byte search; the temporary array lives until
    // the call returns.
    return isYouTube(QByteArrayView(url.toUtf8()));
}

bool LinkKind::isYouTube(QByteArrayView url)
{
    // Both names start with "youtu": one search finds each place either may be, for every link of
    // a library being loaded.
    for (qsizetype at = url.indexOf("youtu"); at >= 0; at = url.indexOf("youtu", at + 1)) {
        // A hit may be neither name: in "youtu.com/?u=youtu.be" the first hit fails both tests,
        // and the search goes on from the next byte to find the second.
        const QByteArrayView rest = url.sliced(at);
        if (rest.startsWith(kYouTubeShortHost) || rest.startsWith(kYouTubeDomain))
            return true;
    }
    return false;
}

bool LinkKind::isGoogleMaps(QStringView url)
{
    return containsAny(url, { kMapsShortHostPrefix, kGoogleMapsPath });
}

bool LinkKind::isWikipedia(QStringView url)
{
    return url.contains(QStringView(kWikipediaDomain));
}

QString LinkKind::sourceType(QStringView url)
{
    if (isYouTube(url))
        return QStringLiteral("youtube");
    // Maps must come before the image test: "maps.app.goo.gl/x" also contains "goo.gl" and would
    // otherwise be called an image.
    if (isGoogleMaps(url))
        return QStringLiteral("maps");
    if (isWikipedia(url))
        return QStringLiteral("wikipedia");
    if (containsAny(url, { u"timesofindia", u"economictimes", kBbcDomain, u"thehindu", u"ndtv", u"theprint" }))
        return QStringLiteral("news");
    if (containsAny(url, { kGoogleShareDomain, kGoogleSitesHostPrefix, kGoogleDocsHostPrefix }))
        return QStringLiteral("google");
    if (containsAny(url, { kImageShareHostPrefix, kGoogleShortDomain }))
        return QStringLiteral("image");
    return QStringLiteral("web");
}

bool LinkKind::isNewsHost(QStringView host)
{
    return containsAny(
        host, { u"timesofindia", u"economictimes", u"ndtv", kBbcDomain, u"thehindu", u"theprint", u"hindustan" });
}

bool LinkKind::isVideoHost(QStringView host)
{
    return host.contains(u"youtu");
}

bool LinkKind::isGoogleHost(QStringView host)
{
    return host.contains(u"google");
}
