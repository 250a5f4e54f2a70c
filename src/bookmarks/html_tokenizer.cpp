#include "bookmarks/html_tokenizer.h"

#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool equalsLower(QByteArrayView text, QByteArrayView lower)
{
    if (text.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (lowered(text[i]) != lower[i])
            return false;
    }
    return true;
}

// The first place at or after `from` where `lower` (lower case) stands in any letter case, or -1.
qsizetype indexOfLower(QByteArrayView text, QByteArrayView lower, qsizetype from)
{
    for (qsizetype at = text.indexOf('<', from); at >= 0; at = text.indexOf('<', at + 1)) {
        if (at + lower.size() <= text.size() && equalsLower(text.sliced(at, lower.size()), lower))
            return at;
    }
    return -1;
}

} // namespace

bool HtmlTokenizer::Token::is(QByteArrayView lowerName) const
{
    return equalsLower(name, lowerName);
}

QByteArrayView HtmlTokenizer::Token::attribute(QByteArrayView lowerName) const
{
    for (const Attribute &attribute : attributes) {
        if (equalsLower(attribute.name, lowerName))
            return attribute.value.isNull() ? QByteArrayView("") : attribute.value;
    }
    return {};
}

HtmlTokenizer::HtmlTokenizer(QByteArrayView html)
    : m_html(html)
{
}

bool HtmlTokenizer::next(Token &token)
{
    const qsizetype size = m_html.size();
    while (m_at < size) {
        token.attributes.clear();
        token.name = {};
        token.text = {};
        if (!m_rawTextEnd.isEmpty()) {
            qsizetype end = indexOfLower(m_html, m_rawTextEnd, m_at);
            if (end < 0)
                end = size;
            m_rawTextEnd = {};
            if (end > m_at) {
                token.kind = Kind::Text;
                token.text = m_html.sliced(m_at, end - m_at);
                m_at = end;
                return true;
            }
            continue;
        }
        if (m_html[m_at] == '<') {
            if (readTag(token))
                return true;
            continue;
        }
        // Text runs to the next "<" that can open a tag; a lone "<" is text.
        const qsizetype start = m_at;
        qsizetype end = start;
        for (;;) {
            const void *found = std::memchr(m_html.data() + end + 1, '<', size_t(size - end - 1));
            end = found ? static_cast<const char *>(found) - m_html.data() : size;
            if (end >= size - 1)
                break;
            const char after = m_html[end + 1];
            if (isLetter(after) || after == '/' || after == '!' || after == '?')
                break;
        }
        if (end > size)
            end = size;
        m_at = end;
        token.kind = Kind::Text;
        token.text = m_html.sliced(start, end - start);
        return true;
    }
    return false;
}

void HtmlTokenizer::skipPast(QByteArrayView end)
{
    const qsizetype found = m_html.indexOf(end, m_at);
    m_at = found < 0 ? m_html.size() : found + end.size();
}

// At a "<". False when it opened no tag (a comment, a doctype, text): the position has moved on.
bool HtmlTokenizer::readTag(Token &token)
{
    const qsizetype size = m_html.size();
    const qsizetype start = m_at;
    if (start + 1 >= size) {
        token.kind = Kind::Text;
        ++m_at;
        return false;
    }
    const char second = m_html[start + 1];
    if (second == '!' || second == '?') {
        m_at = start + 2;
        if (m_html.sliced(m_at).startsWith("--")) {
            m_at += 2;
            skipPast("-->");
        } else {
            skipPast(">");
        }
        return false;
    }
    const bool end = second == '/';
    qsizetype at = start + (end ? 2 : 1);
    if (at >= size || !isLetter(m_html[at])) {
        if (end) { // "</>" and "</ …>" are dropped, as browsers do
            m_at = at;
            skipPast(">");
            return false;
        }
        // A "<" that opens nothing: the text tokenizer never stops here, so this is the first byte.
        m_at = start + 1;
        token.kind = Kind::Text;
        token.text = m_html.sliced(start, 1);
        return true;
    }
    const qsizetype nameStart = at;
    while (at < size && !isSpace(m_html[at]) && m_html[at] != '>' && m_html[at] != '/')
        ++at;
    token.name = m_html.sliced(nameStart, at - nameStart);
    token.kind = end ? Kind::EndTag : Kind::StartTag;
    m_at = at;
    readAttributes(token);
    if (end) {
        token.attributes.clear();
    } else if (token.is("title")) {
        m_rawTextEnd = "</title";
    } else if (token.is("script")) {
        m_rawTextEnd = "</script";
    } else if (token.is("style")) {
        m_rawTextEnd = "</style";
    }
    return true;
}

void HtmlTokenizer::readAttributes(Token &token)
{
    const qsizetype size = m_html.size();
    qsizetype at = m_at;
    for (;;) {
        while (at < size && (isSpace(m_html[at]) || m_html[at] == '/'))
            ++at;
        if (at >= size || m_html[at] == '>')
            break;
        const qsizetype nameStart = at;
        ++at; // a name may start with "=" or a quote
        while (at < size && !isSpace(m_html[at]) && m_html[at] != '>' && m_html[at] != '/' && m_html[at] != '=')
            ++at;
        Attribute attribute { m_html.sliced(nameStart, at - nameStart), {} };
        while (at < size && isSpace(m_html[at]))
            ++at;
        if (at < size && m_html[at] == '=') {
            ++at;
            while (at < size && isSpace(m_html[at]))
                ++at;
            if (at < size && (m_html[at] == '"' || m_html[at] == '\'')) {
                const char quote = m_html[at++];
                const void *close = std::memchr(m_html.data() + at, quote, size_t(size - at));
                const qsizetype valueEnd = close ? static_cast<const char *>(close) - m_html.data() : size;
                attribute.value = m_html.sliced(at, valueEnd - at);
                at = valueEnd < size ? valueEnd + 1 : size;
            } else {
                const qsizetype valueStart = at;
                while (at < size && !isSpace(m_html[at]) && m_html[at] != '>')
                    ++at;
                attribute.value = m_html.sliced(valueStart, at - valueStart);
            }
        }
        token.attributes.append(attribute);
    }
    m_at = at < size ? at + 1 : size;
}
