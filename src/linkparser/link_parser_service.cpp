/*
 * Builds a link's suggestion in two stages: first defaults taken from the link alone, then, where
 * a request is made and succeeds, a better title from the answer. parse() picks one route by the
 * link's text; the YouTube and generic routes go through _redirected(), _get() and
 * HttpBodyDecoder, while the Wikipedia and Maps routes need no network. A failed request leaves
 * the defaults standing, and an exception ends in _fallback(). The requests share one network
 * manager and the redirect map, so a test has to set the map before it calls parse().
 */
#include "linkparser/link_parser_service.h"

#include "linkparser/http_body_decoder.h"
#include "models/html_entities.h"
#include "models/link_kind.h"
#include "models/log.h"
#include "models/user_agent.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <cctype>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The generic route removes the first of these that ends a title, and only that one. The
// comparison is exact, spaces and case included.
const QStringList &titleSuffixes()
{
    static const QStringList suffixes
        = { u" - YouTube"_s, u" | Wikipedia"_s, u" | The Hindu"_s, u" - BBC News"_s, u" - Times of India"_s };
    return suffixes;
}

// "example.org" gives "example"; a host without a dot comes back whole.
QString firstLabel(const QString &host)
{
    const qsizetype dot = host.indexOf(u'.');
    return dot < 0 ? host : host.left(dot);
}

// The host as the suggestion shows it: lower case, every "www." removed.
QString displayHost(const QUrl &url)
{
    QString host = url.host();
    host.remove(u"www."_s);
    return host;
}

// Value of the first "title" member written exactly as "title":"…", up to its first unescaped
// quote; escapes stay as written.
std::optional<QString> oEmbedTitle(QStringView body)
{
    static constexpr QStringView marker = u"\"title\":\"";
    const qsizetype start = body.indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + marker.size();
    for (qsizetype i = from; i < body.size(); ++i) {
        if (body[i] == u'\\') {
            // Steps over the escaped character, so a \" inside the title does not end it:
            // "title":"A \"B\"" gives A \"B\", which _unescapeJson() then resolves.
            ++i;
        } else if (body[i] == u'"') {
            // An empty title counts as none, so the caller keeps its default.
            if (i == from)
                return std::nullopt;
            return body.mid(from, i - from).toString();
        }
    }
    return std::nullopt;
}

// Strict: a malformed escape or bytes that are not UTF-8 give nullopt. "+" is not a space.
std::optional<QString> percentDecodeUtf8(QStringView text)
{
    const QByteArray raw = text.toUtf8();
    // Bytes are gathered first and decoded together, because one character can span several
    // escapes: %E2%82%AC is three bytes but the single character €.
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes.append(raw[i]);
            continue;
        }
        // Both digits must exist: "%4" at the end of the text fails here, before raw[i + 2] could
        // be read out of range. The uchar casts matter because isxdigit() is undefined for
        // negative values.
        if (i + 2 >= raw.size() || !isxdigit(uchar(raw[i + 1])) || !isxdigit(uchar(raw[i + 2])))
            return std::nullopt;
        bytes.append(char(QByteArray::fromHex(raw.mid(i + 1, 2)).at(0)));
        i += 2;
    }
    // Stateless makes a sequence that is incomplete at the end an error instead of something kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the actual decoding, so it has to come before hasError();
    // with auto the check would run too early.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// A found title as it is suggested: white space runs (line breaks and tabs too) as one space,
// trimmed, and cut to maxTitleLength without splitting a surrogate pair, so that no page can
// hand the form a text too long to lay out.
QString boundedTitle(const QString &text)
{
    QString title = text.simplified();
    if (title.size() > LinkParserService::maxTitleLength) {
        qsizetype length = LinkParserService::maxTitleLength;
        // With a limit of 1,000, a high surrogate at index 999 has its other half at index 1,000,
        // so the cut moves to 999.
        if (title[length - 1].isHighSurrogate())
            --length;
        title.truncate(length);
        // The cut can fall just behind a space; simplified() left no double spaces, so removing
        // one is enough.
        if (title.endsWith(u' '))
            title.chop(1);
    }
    return title;
}

} // namespace

LinkParserService &LinkParserService::instance()
{
    // Created on the first call, which must come after the application object exists because the
    // constructor uses it as a parent.
    static LinkParserService service;
    return service;
}

LinkParserService::LinkParserService()
    // Parented to the application so it goes before the event machinery does; never closed earlier.
    : m_network(new QNetworkAccessManager(QCoreApplication::instance()))
{
}

void LinkParserService::setHostRedirectForTesting(QHash<QString, QUrl> redirects)
{
    // Replaces the whole map. Keys are compared with QUrl::host(), which is lower case.
    m_hostRedirects = std::move(redirects);
}

// The link is taken by value because the coroutine can be suspended while a request runs, and a
// reference might not outlive that. The first matching test decides the route.
QCoro::Task<ParsedLink> LinkParserService::parse(QString url)
{
    try {
        // Awaiting inside the try brings an exception from the inner coroutine to the handlers
        // below.
        if (_isYouTube(url))
            co_return co_await _parseYouTube(url);
        // An article name that cannot be decoded gives nullopt, and the suggestion is then made
        // from the host.
        if (_isWikipedia(url))
            co_return _parseWikipedia(url).value_or(_fallback(url));
        if (_isGoogleMaps(url))
            co_return _parseGoogleMaps();
        co_return co_await _parseGenericUrl(url);
    } catch (const std::exception &error) {
        qCWarning(lcNet, "Reading %s failed, the fallback is used: %s", qUtf8Printable(url), error.what());
    } catch (...) {
        qCWarning(lcNet, "Reading %s failed, the fallback is used", qUtf8Printable(url));
    }
    co_return _fallback(url);
}

bool LinkParserService::_isYouTube(const QString &url)
{
    return LinkKind::isYouTube(url);
}

bool LinkParserService::_isWikipedia(const QString &url)
{
    return LinkKind::isWikipedia(url);
}

bool LinkParserService::_isGoogleMaps(const QString &url)
{
    return LinkKind::isGoogleMaps(url);
}

QCoro::Task<ParsedLink> LinkParserService::_parseYouTube(QString url)
{
    static const QRegularExpression shortLinkId(u"youtu\\.be/([^?&/]+)"_s);
    static const QRegularExpression watchParameter(u"[?&]v=([^&]+)"_s);

    QString title = u"YouTube Video"_s;
    QString description = u"YouTube video"_s;
    const QStringList tags = { u"YouTube"_s, u"Video"_s };

    QRegularExpressionMatch match = shortLinkId.match(url);
    if (!match.hasMatch())
        match = watchParameter.match(url);
    // Without a video id there is nothing to look up, so the defaults are returned without a
    // request.
    if (!match.hasMatch())
        co_return ParsedLink(title, description, u"Technology"_s, tags);

    const QString watchUrl = u"https://www.youtube.com/watch?v="_s + match.captured(1);
    const QUrl endpoint(u"https://www.youtube.com/oembed?url="_s + watchUrl + u"&format=json"_s, QUrl::TolerantMode);
    const std::optional<Response> response = co_await _get(QNetworkRequest(_redirected(endpoint)), oEmbedTimeLimit);
    // A JSON answer cut at the size limit is ignored, which is why decode() can be told below that
    // the body is complete.
    if (response && response->status == 200 && response->complete) {
        const std::optional<QString> body = HttpBodyDecoder::decode(response->contentType, response->body, true);
        const std::optional<QString> found = body ? oEmbedTitle(*body) : std::nullopt;
        // A title of white space alone counts as none.
        if (const QString bounded = found ? boundedTitle(_unescapeJson(*found)) : QString(); !bounded.isEmpty()) {
            title = bounded;
            description = u"YouTube: "_s + title;
        }
    }
    co_return ParsedLink(title, description, u"Technology"_s, tags);
}

std::optional<ParsedLink> LinkParserService::_parseWikipedia(const QString &url)
{
    static const QRegularExpression article(u"wikipedia\\.org/wiki/([^?#]+)"_s);
    QString title = u"Wikipedia Article"_s;
    const QRegularExpressionMatch match = article.match(url);
    if (match.hasMatch()) {
        std::optional<QString> decoded = percentDecodeUtf8(match.capturedView(1));
        if (!decoded)
            return std::nullopt;
        // Underscores are replaced after decoding, so one written as %5F becomes a space too.
        title = boundedTitle(decoded->replace(u'_', u' '));
    }
    return ParsedLink(title, u"Wikipedia: "_s + title, u"Books"_s, { u"Wikipedia"_s, u"Reference"_s });
}

ParsedLink LinkParserService::_parseGoogleMaps()
{
    return ParsedLink(
        u"Google Maps Location"_s, u"Location on Google Maps"_s, u"Location"_s, { u"Maps"_s, u"Location"_s });
}

QCoro::Task<ParsedLink> LinkParserService::_parseGenericUrl(QString url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        co_return _fallback(url);

    // Everything from here to the request is the suggestion that stands if no title is found. The
    // host tests run in order, so a host matching two of them takes the earlier category.
    const QString host = displayHost(parsed);
    const QString label = firstLabel(host);
    QString title = host;
    QString description = u"Reference from "_s + host;
    QString category;
    QStringList tags;
    if (LinkKind::isNewsHost(host)) {
        category = u"News"_s;
        tags = { u"News"_s, label };
    } else if (LinkKind::isVideoHost(host)) {
        category = u"Technology"_s;
        tags = { u"YouTube"_s, u"Video"_s };
    } else if (LinkKind::isGoogleHost(host)) {
        category = u"Technology"_s;
        tags = { u"Google"_s };
    } else {
        category = u"General"_s;
        tags = { label };
    }

    // Only the request is redirected; title, description and tags still name the host of the
    // original link.
    QNetworkRequest request(_redirected(parsed));
    request.setRawHeader("User-Agent", kUserAgent);
    const std::optional<Response> response = co_await _get(request, pageTimeLimit);
    // Unlike the YouTube route, this one accepts a body that was cut short, since the title may
    // lie in the part that was read.
    if (response && response->status == 200) {
        if (const std::optional<QString> body
            = HttpBodyDecoder::decode(response->contentType, response->body, response->complete)) {
            static const QRegularExpression titleElement(
                u"<title[^>]*>([^<]+)</title>"_s, QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = titleElement.match(*body);
            if (match.hasMatch()) {
                // As a browser shows it: references resolved, then white space collapsed.
                QString raw = HtmlEntities::decode(match.capturedView(1)).simplified();
                // White space is already collapsed, so a line break before the closing tag does
                // not hide a suffix. "Cats - BBC News" becomes "Cats".
                for (const QString &suffix : titleSuffixes()) {
                    if (raw.endsWith(suffix)) {
                        raw.chop(suffix.size());
                        break;
                    }
                }
                title = boundedTitle(raw);
                description = u"From "_s + host;
            }
        }
    }
    co_return ParsedLink(title, description, category, tags);
}

QString LinkParserService::_unescapeJson(QString text)
{
    text.replace(u"\\u0026"_s, u"&"_s);
    text.replace(u"\\u003c"_s, u"<"_s);
    text.replace(u"\\u003e"_s, u">"_s);
    text.replace(u"\\\""_s, u"\""_s);
    text.replace(u"\\'"_s, u"'"_s);
    text.replace(u"\\\\"_s, u"\\"_s);
    return text;
}

ParsedLink LinkParserService::_fallback(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString host = parsed.isValid() ? displayHost(parsed) : u"Unknown source"_s;
    return ParsedLink(host, u"Reference from "_s + host, u"General"_s, { firstLabel(host) });
}

QUrl LinkParserService::_redirected(const QUrl &url) const
{
    const auto target = m_hostRedirects.constFind(url.host());
    if (target == m_hostRedirects.constEnd())
        return url;
    // Path and query stay as they were. A target without a port reports -1, which also clears any
    // port of the original.
    QUrl rewritten = url;
    rewritten.setScheme(target->scheme());
    rewritten.setHost(target->host());
    rewritten.setPort(target->port());
    return rewritten;
}

QCoro::Task<std::optional<LinkParserService::Response>> LinkParserService::_get(
    QNetworkRequest request, std::chrono::milliseconds limit)
{
    // Only web pages: a pasted file: or data: link must not read anything local.
    const QString scheme = request.url().scheme();
    // m_network becomes null once the application has deleted the manager.
    if (!m_network || request.url().host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        co_return std::nullopt;

    // Redirects are followed except from https to http; exceeding the maximum makes the reply
    // fail.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);

    struct Exchange
    {
        QByteArray body;
        bool timedOut = false;
        bool capped = false;
    };
    // Shared between this coroutine and the handlers connected to the reply.
    auto exchange = std::make_shared<Exchange>();
    QNetworkReply *reply = m_network->get(request);
    // Also bounds what the network layer holds for us between two reads.
    reply->setReadBufferSize(maxBodyBytes);
    // Runs on every way out. Disconnecting first keeps the handlers from running later;
    // deleteLater() is needed because the coroutine may be resumed from within one of the reply's
    // own signals.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->disconnect();
        r->deleteLater();
    });

    // The limit covers the whole exchange, body included; abort makes the reply finish at once.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, exchange] {
        exchange->timedOut = true;
        reply->abort();
    });
    deadline->start(limit);

    const auto drain = [reply, exchange] {
        // abort() can emit signals before it returns, and drain() is called once more after the
        // wait; neither may add to a capped body.
        if (exchange->capped)
            return;
        // Reads only what still fits: with 1,000,000 bytes held, at most 48,576 more. Reaching the
        // limit exactly also counts as capped.
        exchange->body += reply->read(maxBodyBytes - exchange->body.size());
        if (exchange->body.size() >= maxBodyBytes) {
            exchange->capped = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);

    co_await reply;
    deadline->stop();
    // Tested before the reply's error, because abort() sets one and a time-out would otherwise be
    // logged as a plain failure.
    if (exchange->timedOut) {
        qCInfo(lcNet, "%s timed out", qUtf8Printable(request.url().toDisplayString()));
        co_return std::nullopt;
    }
    // Takes what arrived after the last readyRead.
    drain();
    // Stopping at the size limit also leaves an error on the reply, but the bytes read so far are
    // wanted. HTTP statuses from 400 up count as errors here.
    if (reply->error() != QNetworkReply::NoError && !exchange->capped) {
        qCInfo(lcNet, "%s failed: %s", qUtf8Printable(request.url().toDisplayString()),
            qUtf8Printable(reply->errorString()));
        co_return std::nullopt;
    }

    Response response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.body = std::move(exchange->body);
    response.complete = !exchange->capped;
    co_return response;
}
