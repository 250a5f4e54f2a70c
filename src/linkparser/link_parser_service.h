#pragma once

#include "linkparser/parsed_link.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkRequest;

// Turns a link into a suggested title, description, category and tags. Recognises YouTube,
// Wikipedia and Google Maps links by their text and fetches the HTML title of any other page.
// One instance per process; it owns the one network manager used for every request.
class LinkParserService
{
public:
    static LinkParserService &instance();

    LinkParserService(const LinkParserService &) = delete;
    LinkParserService &operator=(const LinkParserService &) = delete;

    // Never fails: whatever goes wrong, the result is a complete suggestion.
    QCoro::Task<ParsedLink> parse(QString url);

    // Tests only: requests to a listed host go to the given scheme, host and port instead.
    void setHostRedirectForTesting(QHash<QString, QUrl> redirects);

    static constexpr std::chrono::milliseconds oEmbedTimeLimit { 5000 };
    static constexpr std::chrono::milliseconds pageTimeLimit { 6000 };
    static constexpr int maxRedirects = 5;
    // Enough to hold the head of any real page, which is all that is searched; the rest of a
    // huge or endless body is not read.
    static constexpr qint64 maxBodyBytes = 1024 * 1024;
    // A suggested title is cut to this many characters.
    static constexpr qsizetype maxTitleLength = 1000;

private:
    LinkParserService();

    struct Response
    {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
        bool complete = false; // false when the body was cut at maxBodyBytes
    };

    static bool _isYouTube(const QString &url);
    static bool _isWikipedia(const QString &url);
    static bool _isGoogleMaps(const QString &url);
    QCoro::Task<ParsedLink> _parseYouTube(QString url);
    static std::optional<ParsedLink> _parseWikipedia(const QString &url);
    static ParsedLink _parseGoogleMaps();
    QCoro::Task<ParsedLink> _parseGenericUrl(QString url);
    static QString _unescapeJson(QString text);
    static ParsedLink _fallback(const QString &url);

    // GET with a limit on the whole exchange; nullopt on any error, abort or time-out.
    QCoro::Task<std::optional<Response>> _get(QNetworkRequest request, std::chrono::milliseconds limit);
    [[nodiscard]] QUrl _redirected(const QUrl &url) const;

    QPointer<QNetworkAccessManager> m_network;
    QHash<QString, QUrl> m_hostRedirects;
};
