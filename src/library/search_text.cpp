#include "library/search_text.h"

#include "library/byte_search.h"
#include "library/placement.h"

#include <QChar>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// How many records ahead a pass over them fetches the next one.
constexpr qsizetype kPrefetchAhead = 4;
// From how many records a search runs in two halves at once.
constexpr size_t kTwoHalvesFrom = 20'000;

bool isAscii(QByteArrayView text)
{
    // No branch per byte, so the compiler tests many at a time.
    unsigned char all = 0;
    for (const char byte : text)
        all |= static_cast<unsigned char>(byte);
    return all < 0x80;
}

// Whether lower-casing may change a character of the UTF-8 text beyond ASCII (É, Ü, Greek and
// Cyrillic capitals, every capital and title-case letter); dashes, quotes, symbols and small
// letters it leaves as they are. Decoded in place, so a record without such capitals costs no
// string. A byte sequence that is not UTF-8 counts as changed: the full lowering, which replaces
// it, then decides.
bool hasCapitalsBeyondAscii(QByteArrayView text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int length = lead > 0xF4 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > size)
            return true;
        char32_t point = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return true;
            point = (point << 6) | (bytes[i + k] & 0x3F);
        }
        const bool shortest = length == 2 || (length == 3 && point >= 0x800) || (length == 4 && point >= 0x10000);
        if (!shortest || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
            return true;
        // A capital that lowers into more than one character (İ) keeps itself in toLower.
        if (QChar::toLower(point) != point || QChar::isUpper(point) || QChar::isTitleCase(point))
            return true;
        i += length;
    }
    return false;
}

// The five fields, each closed by a NUL, lower-cased in full; null when that is the same as
// lowering only their ASCII capitals. (Lower-casing maps each character on its own, so the fields
// are lowered in one go.)
QByteArray loweredWhereFoldingFallsShort(const Reference &reference)
{
    const Reference::Words words = reference.wordsUtf8();
    QByteArray closed;
    closed.reserve(words.text.size() + 5);
    qsizetype from = 0;
    for (const qsizetype end : words.ends) {
        closed.append(words.text.sliced(from, end - from)).append('\0');
        from = end;
    }
    closed.append(words.text.sliced(from)).append('\0');
    QByteArray lowered = QString::fromUtf8(closed).toLower().toUtf8();
    const bool foldingWillDo = lowered.size() == closed.size()
        && std::equal(lowered.cbegin(), lowered.cend(), closed.cbegin(),
            [](char low, char byte) { return low == ByteSearch::asciiLowered(byte); });
    return foldingWillDo ? QByteArray() : lowered;
}

} // namespace

SearchText::Item SearchText::itemFor(const Reference &reference)
{
    Item item { reference, {} };
    const QByteArrayView words = reference.wordsUtf8().text;
    if (isAscii(words) || !hasCapitalsBeyondAscii(words))
        return item;
    // Other characters mostly have no case (dashes, quotes, symbols) or are small letters already.
    item.lowered = loweredWhereFoldingFallsShort(reference);
    item.lowered.squeeze(); // kept as long as the record
    return item;
}

void SearchText::clear(qsizetype references)
{
    m_items.clear();
    // With room for the references added after a load: growing the list of a hundred thousand
    // means a fresh block of twice the size, and the first add would pay for it.
    m_items.reserve(static_cast<size_t>(references + references / 16));
}

void SearchText::leaveRoomForAdds()
{
    m_items.reserve(std::max(m_items.capacity(), m_items.size() + m_items.size() / 16));
}

void SearchText::append(const Reference &reference)
{
    m_items.push_back(itemFor(reference));
}

void SearchText::place(const std::vector<qsizetype> &takenFrom)
{
    placeAsTakenFrom(m_items, takenFrom);
}

void SearchText::appendFrom(const SearchText &other, qsizetype position)
{
    m_items.push_back(other.m_items[static_cast<size_t>(position)]);
}

void SearchText::insert(qsizetype position, const Reference &reference)
{
    m_items.insert(m_items.begin() + position, itemFor(reference));
}

void SearchText::replace(qsizetype position, const Reference &reference)
{
    m_items[static_cast<size_t>(position)] = itemFor(reference);
}

void SearchText::remove(qsizetype position)
{
    m_items.erase(m_items.begin() + position);
}

bool SearchText::holds(const Item &item, const QByteArray &needle)
{
    if (!item.lowered.isNull()) {
        return ByteSearch::find(item.lowered.constData(), item.lowered.size(), needle.constData(), needle.size())
            != nullptr;
    }
    const Reference::Words words = item.reference.wordsUtf8();
    const char *text = words.text.data();
    qsizetype from = 0;
    while (const char *hit
        = ByteSearch::findFolded(text + from, words.text.size() - from, needle.constData(), needle.size())) {
        // A hit that runs over the end of a field is none; neither is any later one starting in
        // that field, as it would run over too.
        const qsizetype at = hit - text;
        const auto over = std::find_if(words.ends.cbegin(), words.ends.cend(),
            [&](qsizetype end) { return at < end && end < at + needle.size(); });
        if (over == words.ends.cend())
            return true;
        from = *over;
    }
    return false;
}

bool SearchText::contains(qsizetype position, const QByteArray &needle) const
{
    return holds(m_items[static_cast<size_t>(position)], needle);
}

void SearchText::match(const QByteArray &needle, size_t from, size_t to, char *matched) const
{
    const auto ahead = static_cast<size_t>(kPrefetchAhead);
    for (size_t position = from; position < to; ++position) {
        if (position + ahead < to)
            m_items[position + ahead].reference.prefetch();
        matched[position] = holds(m_items[position], needle) ? 1 : 0;
    }
}

QList<int> SearchText::matchesAmong(const QList<int> &positions, const QByteArray &needle) const
{
    // In any order the records are fetched from all over memory: each is asked for a few
    // positions ahead, and its place in the list of items a few further.
    QList<int> found;
    found.reserve(positions.size());
    const qsizetype count = positions.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i + 2 * kPrefetchAhead < count)
            __builtin_prefetch(&m_items[static_cast<size_t>(positions[i + 2 * kPrefetchAhead])]);
        if (i + kPrefetchAhead < count)
            m_items[static_cast<size_t>(positions[i + kPrefetchAhead])].reference.prefetch();
        if (holds(m_items[static_cast<size_t>(positions[i])], needle))
            found.append(positions[i]);
    }
    return found;
}

std::vector<char> SearchText::matches(const QByteArray &needle) const
{
    std::vector<char> matched(m_items.size(), 0);
    // The records lie apart in memory, so a pass waits for memory about as long as it searches:
    // a large library is searched in two halves at once, the second on a pool thread. (Not yet
    // started when the first is done, the second is done here: the pool may be busy.)
    const size_t half = m_items.size() >= kTwoHalvesFrom ? m_items.size() / 2 : m_items.size();
    QFuture<void> second;
    if (half < m_items.size())
        second = QtConcurrent::run([&] { match(needle, half, m_items.size(), matched.data()); });
    match(needle, 0, half, matched.data());
    second.waitForFinished();
    return matched;
}
