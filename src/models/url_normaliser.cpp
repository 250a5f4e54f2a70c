/*
 * Reduces a link to the text under which it is compared with others. normalise() cuts the trimmed
 * text into scheme, authority, path, query and fragment as views on the caller's text, and appends
 * what is kept to one output string in that order. The helpers decide what is lowered, which port
 * is redundant and which parameters are skipped. Nothing is decoded, so percent escapes and dot
 * segments reach the result as written.
 */
#include "models/url_normaliser.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSchemeCharacter(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The length of the scheme before ":", or 0 when the text starts with none.
qsizetype schemeLength(QStringView url)
{
    // A scheme has to begin with a letter, so "//host" and "1a:b" have none.
    if (url.isEmpty() || !isAsciiLetter(url.front()))
        return 0;
    for (qsizetype i = 1; i < url.size(); ++i) {
        if (url[i] == u':')
            return i;
        // The first other character ends the search: "mailto:a" gives 6, "a/b:c" stops at the
        // slash and gives 0.
        if (!isSchemeCharacter(url[i]))
            return 0;
    }
    return 0;
}

// Only ASCII letters change: a host in other scripts is compared as written.
void appendLowered(QString &out, QStringView text)
{
    for (QChar c : text)
        out.append(c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c);
}

} // namespace

bool UrlNormaliser::isTrackingParameter(QStringView name)
{
    return name.startsWith(u"utm_", Qt::CaseInsensitive) || name.compare(u"fbclid", Qt::CaseInsensitive) == 0
        || name.compare(u"gclid", Qt::CaseInsensitive) == 0;
}

// Compares the scheme with lower-case names, so it must be passed in lowered. The port is compared
// as text, and a scheme not listed here keeps its port.
bool UrlNormaliser::isDefaultPort(QStringView scheme, QStringView port)
{
    if (port.isEmpty())
        return true; // "host:" names no port at all
    if (scheme == u"http" || scheme == u"ws")
        return port == u"80";
    if (scheme == u"https" || scheme == u"wss")
        return port == u"443";
    if (scheme == u"ftp")
        return port == u"21";
    return false;
}

QString UrlNormaliser::normalise(QStringView url)
{
    url = url.trimmed();
    const qsizetype schemeEnd = schemeLength(url);
    if (schemeEnd == 0)
        return url.toString();

    QString out;
    out.reserve(url.size());
    appendLowered(out, url.first(schemeEnd));
    out.append(u':');
    qsizetype at = schemeEnd + 1;

    const qsizetype fragmentStart = url.indexOf(u'#', at);
    const QStringView beforeFragment = url.sliced(at, (fragmentStart < 0 ? url.size() : fragmentStart) - at);
    const qsizetype queryStart = beforeFragment.indexOf(u'?');
    QStringView hierarchy = queryStart < 0 ? beforeFragment : beforeFragment.first(queryStart);

    if (hierarchy.startsWith(u"//")) {
        hierarchy = hierarchy.sliced(2);
        qsizetype authorityEnd = hierarchy.indexOf(u'/');
        if (authorityEnd < 0)
            authorityEnd = hierarchy.size();
        const QStringView authority = hierarchy.first(authorityEnd);
        QStringView path = hierarchy.sliced(authorityEnd);

        const qsizetype userEnd = authority.lastIndexOf(u'@');
        // Keeps the "@" and the case of the user part. Without an "@" userEnd is -1, so the host
        // below starts at 0.
        const QStringView user = userEnd < 0 ? QStringView() : authority.first(userEnd + 1);
        QStringView hostPort = authority.sliced(userEnd + 1);
        // The port follows the last ":" unless that sits inside an IPv6 literal's brackets.
        const qsizetype colon = hostPort.lastIndexOf(u':');
        QStringView port;
        // In "[::1]:80" the last colon (5) lies behind the bracket (4), so the port is "80"; in
        // "[::1]" it lies before it (2 against 4) and there is no port.
        if (colon >= 0 && colon > hostPort.lastIndexOf(u']')) {
            port = hostPort.sliced(colon + 1);
            hostPort = hostPort.first(colon);
        }
        out.append(u"//");
        out.append(user);
        appendLowered(out, hostPort);
        if (!isDefaultPort(QStringView(out).first(schemeEnd), port)) {
            out.append(u':');
            out.append(port);
        }
        // Only a lone slash goes, also before a query; "/b/" keeps its last one.
        if (path != u"/")
            out.append(path);
    } else {
        out.append(hierarchy);
    }

    if (queryStart >= 0) {
        const QStringView query = beforeFragment.sliced(queryStart + 1);
        bool first = true;
        for (QStringView parameter : query.tokenize(u'&')) {
            const qsizetype equals = parameter.indexOf(u'=');
            if (isTrackingParameter(equals < 0 ? parameter : parameter.first(equals)))
                continue;
            // The "?" is written with the first parameter that stays: "?utm_source=x&id=2" becomes
            // "?id=2", and a query of tracking parameters alone leaves no "?" behind.
            out.append(first ? u'?' : u'&');
            out.append(parameter);
            first = false;
        }
    }
    if (fragmentStart >= 0)
        out.append(url.sliced(fragmentStart));
    return out;
}
