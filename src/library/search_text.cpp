#include "library/search_text.h"

#include "library/byte_search.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Appends the field (UTF-8) lower-cased, closed by a NUL. Plain ASCII, nearly every field, is
// lowered in place without temporaries; both loops run without a branch per character, so the
// compiler does them many characters at a time.
void appendLowered(QByteArray &buffer, QByteArrayView field)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(field.data());
    const qsizetype size = field.size();
    unsigned char all = 0;
    for (qsizetype i = 0; i < size; ++i)
        all |= bytes[i];
    if (all >= 0x80) {
        buffer.append(QString::fromUtf8(field).toLower().toUtf8()).append('\0');
        return;
    }
    const qsizetype start = buffer.size();
    buffer.resize(start + size + 1);
    char *out = buffer.data() + start;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        const bool upper = static_cast<unsigned char>(byte - 'A') < 26;
        out[i] = static_cast<char>(byte + (upper ? 'a' - 'A' : 0));
    }
    out[size] = '\0';
}

} // namespace

void SearchText::clear(qsizetype references)
{
    m_text.clear();
    m_text.reserve(references * 320);
    m_spans.clear();
    m_spans.reserve(static_cast<size_t>(references));
    m_order.clear();
    m_order.reserve(static_cast<size_t>(references));
    m_blank = 0;
}

SearchText::Span SearchText::write(const Reference &reference)
{
    Span span { m_text.size(), 0 };
    appendLowered(m_text, reference.titleUtf8());
    appendLowered(m_text, reference.tagsUtf8());
    appendLowered(m_text, reference.categoryUtf8());
    appendLowered(m_text, reference.descriptionUtf8());
    appendLowered(m_text, reference.urlUtf8());
    span.length = m_text.size() - span.offset;
    return span;
}

void SearchText::append(const Reference &reference)
{
    m_order.push_back(static_cast<int>(m_spans.size()));
    m_spans.push_back(write(reference));
}

void SearchText::appendFrom(const SearchText &other, qsizetype position)
{
    const Span &span = other.m_spans[static_cast<size_t>(position)];
    m_order.push_back(static_cast<int>(m_spans.size()));
    m_spans.push_back({ m_text.size(), span.length });
    m_text.append(other.m_text.constData() + span.offset, span.length);
}

void SearchText::insert(qsizetype position, const Reference &reference)
{
    for (int &each : m_order) {
        if (each >= position)
            ++each;
    }
    m_order.push_back(static_cast<int>(position));
    m_spans.insert(m_spans.begin() + position, write(reference));
}

void SearchText::replace(qsizetype position, const Reference &reference)
{
    Span &span = m_spans[static_cast<size_t>(position)];
    const Span written = write(reference);
    if (written.length <= span.length) {
        // It fits where the old text was: moved there, the rest blanked.
        char *place = m_text.data() + span.offset;
        std::memcpy(place, m_text.constData() + written.offset, static_cast<size_t>(written.length));
        std::memset(place + written.length, 0, static_cast<size_t>(span.length - written.length));
        m_blank += span.length - written.length;
        m_text.truncate(written.offset);
        span.length = written.length;
    } else {
        blank(span);
        span = written;
        m_order.erase(std::find(m_order.begin(), m_order.end(), static_cast<int>(position)));
        m_order.push_back(static_cast<int>(position));
    }
    compact();
}

void SearchText::remove(qsizetype position)
{
    blank(m_spans[static_cast<size_t>(position)]);
    m_spans.erase(m_spans.begin() + position);
    m_order.erase(std::find(m_order.begin(), m_order.end(), static_cast<int>(position)));
    for (int &each : m_order) {
        if (each > position)
            --each;
    }
    compact();
}

void SearchText::blank(const Span &span)
{
    std::memset(m_text.data() + span.offset, 0, static_cast<size_t>(span.length));
    m_blank += span.length;
}

void SearchText::compact()
{
    // Rewriting costs one copy of the live text, so doing it only once half is blank keeps the
    // cost per change constant on average.
    if (m_blank * 2 <= m_text.size())
        return;
    QByteArray text;
    text.reserve(m_text.size() - m_blank);
    for (Span &span : m_spans) {
        const qsizetype offset = text.size();
        text.append(m_text.constData() + span.offset, span.length);
        span.offset = offset;
    }
    m_text = std::move(text);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_blank = 0;
}

bool SearchText::contains(qsizetype position, const QByteArray &needle) const
{
    const Span &span = m_spans[static_cast<size_t>(position)];
    return ByteSearch::find(m_text.constData() + span.offset, span.length, needle.constData(), needle.size())
        != nullptr;
}

std::vector<char> SearchText::matches(const QByteArray &needle) const
{
    // Each hit marks its reference and skips to the end of that reference's text.
    std::vector<char> matched(m_spans.size(), 0);
    const char *start = m_text.constData();
    const char *end = start + m_text.size();
    const char *from = start;
    size_t owner = 0; // into m_order
    while (from < end) {
        const char *hit = ByteSearch::find(from, end - from, needle.constData(), needle.size());
        if (!hit)
            break;
        const qsizetype offset = hit - start;
        while (owner + 1 < m_order.size() && m_spans[static_cast<size_t>(m_order[owner + 1])].offset <= offset)
            ++owner;
        const Span &span = m_spans[static_cast<size_t>(m_order[owner])];
        matched[static_cast<size_t>(m_order[owner])] = 1;
        from = std::max(hit + 1, start + span.offset + span.length);
    }
    return matched;
}
