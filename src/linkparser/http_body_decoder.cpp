#include "linkparser/http_body_decoder.h"

#include <QList>
#include <QStringDecoder>

namespace {

// How far into a body browsers look for a <meta> that names the charset.
constexpr qsizetype kPrescanBytes = 1024;

bool isHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWithAt(QByteArrayView text, qsizetype at, QByteArrayView prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (asciiLower(text[at + i]) != prefix[i])
            return false;
    return true;
}

// The name under which QStringDecoder knows a charset label; nullopt for a label it does not
// know. Latin-1 and ASCII labels give Windows-1252, which is what pages that name them mean.
std::optional<QByteArray> knownCharset(QByteArrayView label)
{
    const QByteArray trimmed = label.trimmed().toByteArray();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringDecoder decoder(trimmed.constData());
    if (!decoder.isValid())
        return std::nullopt;
    const QByteArray name = decoder.name();
    if (name == "ISO-8859-1" || name == "US-ASCII")
        return QByteArrayLiteral("windows-1252");
    return name;
}

QByteArray fallbackCharset()
{
    // Windows-1252 needs ICU; without it Latin-1 is the nearest.
    static const QByteArray name = QStringDecoder("windows-1252").isValid() ? QByteArrayLiteral("windows-1252")
                                                                            : QByteArrayLiteral("ISO-8859-1");
    return name;
}

struct Attribute
{
    QByteArray name; // lower case
    QByteArray value;
};

// Reads the next attribute of a tag at position; nullopt at the tag's ">" or at the end of text
// (position then rests there). Names lower case, values as written, quotes removed.
std::optional<Attribute> nextAttribute(QByteArrayView text, qsizetype &position)
{
    qsizetype &i = position;
    const qsizetype n = text.size();
    while (i < n && (isHtmlSpace(text[i]) || text[i] == '/'))
        ++i;
    if (i >= n || text[i] == '>')
        return std::nullopt;

    Attribute attribute;
    for (;; ++i) {
        if (i >= n)
            return std::nullopt;
        const char c = text[i];
        if (c == '=' && !attribute.name.isEmpty()) {
            ++i;
            break;
        }
        if (isHtmlSpace(c)) {
            while (i < n && isHtmlSpace(text[i]))
                ++i;
            if (i >= n || text[i] != '=')
                return attribute;
            ++i;
            break;
        }
        if (c == '/' || c == '>')
            return attribute;
        attribute.name.append(asciiLower(c));
    }

    while (i < n && isHtmlSpace(text[i]))
        ++i;
    if (i >= n)
        return std::nullopt;
    if (text[i] == '"' || text[i] == '\'') {
        const char quote = text[i];
        const qsizetype close = text.indexOf(quote, i + 1);
        if (close < 0) {
            i = n;
            return std::nullopt;
        }
        attribute.value = text.sliced(i + 1, close - i - 1).toByteArray();
        i = close + 1;
        return attribute;
    }
    while (i < n && !isHtmlSpace(text[i]) && text[i] != '>')
        attribute.value.append(text[i++]);
    return attribute;
}

// The charset named in a Content-Type value inside <meta content="…">: after "charset", an "="
// and a value, quoted or up to white space or ";".
std::optional<QByteArray> charsetInContent(QByteArrayView content)
{
    for (qsizetype at = 0; at + 7 <= content.size(); ++at) {
        if (!startsWithAt(content, at, "charset"))
            continue;
        qsizetype i = at + 7;
        while (i < content.size() && isHtmlSpace(content[i]))
            ++i;
        if (i >= content.size() || content[i] != '=')
            continue;
        ++i;
        while (i < content.size() && isHtmlSpace(content[i]))
            ++i;
        if (i >= content.size())
            return std::nullopt;
        if (content[i] == '"' || content[i] == '\'') {
            const qsizetype close = content.indexOf(content[i], i + 1);
            if (close < 0)
                return std::nullopt;
            return content.sliced(i + 1, close - i - 1).toByteArray();
        }
        qsizetype end = i;
        while (end < content.size() && !isHtmlSpace(content[end]) && content[end] != ';')
            ++end;
        return content.sliced(i, end - i).toByteArray();
    }
    return std::nullopt;
}

// The charset that one <meta> element names, when it names one we know; position starts after
// "<meta" and ends past the element's attributes.
std::optional<QByteArray> charsetOfMeta(QByteArrayView text, qsizetype &position)
{
    QList<QByteArray> seen;
    bool gotPragma = false;
    std::optional<bool> needPragma;
    std::optional<QByteArray> charset;
    while (const std::optional<Attribute> attribute = nextAttribute(text, position)) {
        if (seen.contains(attribute->name))
            continue;
        seen.append(attribute->name);
        if (attribute->name == "http-equiv") {
            gotPragma = gotPragma || attribute->value.toLower() == "content-type";
        } else if (attribute->name == "content") {
            if (!charset) {
                charset = charsetInContent(attribute->value);
                if (charset)
                    needPragma = true;
            }
        } else if (attribute->name == "charset") {
            charset = attribute->value;
            needPragma = false;
        }
    }
    if (!charset || !needPragma || (*needPragma && !gotPragma))
        return std::nullopt;
    std::optional<QByteArray> known = knownCharset(*charset);
    // A page that could be read this far as ASCII is not UTF-16, whatever it says.
    if (known && known->startsWith("UTF-16"))
        known = QByteArrayLiteral("UTF-8");
    return known;
}

// Looks for a <meta> naming the charset in the first bytes of an HTML body, skipping comments
// and the attributes of other tags, as browsers do before they parse the page.
std::optional<QByteArray> metaCharset(QByteArrayView body)
{
    const QByteArrayView head = body.first(std::min(body.size(), kPrescanBytes));
    const qsizetype n = head.size();
    qsizetype i = 0;
    while (i < n) {
        if (head[i] != '<') {
            ++i;
            continue;
        }
        if (startsWithAt(head, i, "<!--")) {
            const qsizetype close = head.indexOf("-->", i + 2);
            if (close < 0)
                return std::nullopt;
            i = close + 3;
        } else if (startsWithAt(head, i, "<meta") && i + 5 < n && (isHtmlSpace(head[i + 5]) || head[i + 5] == '/')) {
            i += 5;
            if (std::optional<QByteArray> charset = charsetOfMeta(head, i))
                return charset;
        } else if (i + 1 < n
            && (isAsciiLetter(head[i + 1]) || (head[i + 1] == '/' && i + 2 < n && isAsciiLetter(head[i + 2])))) {
            // Another tag: skip its name and attributes, so that "<meta" inside a value is not read.
            while (i < n && !isHtmlSpace(head[i]) && head[i] != '>')
                ++i;
            while (nextAttribute(head, i)) { }
        } else if (i + 1 < n && (head[i + 1] == '!' || head[i + 1] == '/' || head[i + 1] == '?')) {
            const qsizetype close = head.indexOf('>', i + 1);
            if (close < 0)
                return std::nullopt;
            i = close + 1;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> charsetOfByteOrderMark(QByteArrayView body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QByteArrayLiteral("UTF-8");
    if (body.startsWith("\xFE\xFF"))
        return QByteArrayLiteral("UTF-16BE");
    if (body.startsWith("\xFF\xFE"))
        return QByteArrayLiteral("UTF-16LE");
    return std::nullopt;
}

} // namespace

std::optional<QString> HttpBodyDecoder::decode(QByteArrayView contentType, QByteArrayView body, bool complete)
{
    bool json = false;
    std::optional<QByteArray> headerCharset;
    if (!contentType.isEmpty()) {
        const QList<QByteArray> parts = contentType.toByteArray().split(';');
        const QByteArray mimeType = parts.first().trimmed().toLower();
        const qsizetype slash = mimeType.indexOf('/');
        if (slash <= 0 || slash == mimeType.size() - 1)
            return std::nullopt;
        json = mimeType == "application/json";
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            const qsizetype equals = parameter.indexOf('=');
            if (equals > 0 && parameter.left(equals).trimmed().toLower() == "charset") {
                QByteArray label = parameter.mid(equals + 1).trimmed();
                if (label.size() >= 2 && label.startsWith('"') && label.endsWith('"'))
                    label = label.mid(1, label.size() - 2);
                headerCharset = knownCharset(label);
            }
        }
    }

    // The mark is a fact about these very bytes, where a header is often a server-wide default;
    // browsers let it win too.
    std::optional<QByteArray> charset = charsetOfByteOrderMark(body);
    if (!charset)
        charset = headerCharset;
    if (!charset && !json)
        charset = metaCharset(body);
    if (!charset)
        charset = json ? QByteArrayLiteral("UTF-8") : fallbackCharset();

    QStringDecoder decoder(
        charset->constData(), complete ? QStringDecoder::Flag::Stateless : QStringDecoder::Flag::Default);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
