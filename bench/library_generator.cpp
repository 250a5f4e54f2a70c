/*
 * Makes up a library of n rows whose lengths, URL shapes, categories and dates vary by fixed odds.
 * generate draws the parts of a row in turn from one seeded random stream and appends them to a
 * GeneratedLibrary, and the helpers above it advance that same stream. Adding, dropping or moving
 * a single draw therefore changes the rest of that row and the rows after it. Text beyond ASCII
 * comes from a second stream and is put in after the slug has been made from the title.
 */
#include "library_generator.h"

#include "seeded_random.h"
#include "vocabulary.h"
#include "weighted_pick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Another value gives another library, and figures measured on the two are no longer comparable.
constexpr std::uint64_t kSeed = 20261216;

// Touches ASCII lower-case letters only; a digit, or a position past the end, is left alone.
void capitalise(std::string &text, std::size_t at)
{
    if (at < text.size() && text[at] >= 'a' && text[at] <= 'z')
        text[at] = char(text[at] - 'a' + 'A');
}

// Text of exactly `count` digits, so leading zeros are kept.
std::string digits(SeededRandom &random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char('0' + random.below(10));
    return text;
}

std::string token(SeededRandom &random, int count, std::string_view alphabet)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += alphabet[std::size_t(random.below(int(alphabet.size())))];
    return text;
}

constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Words up to `target` characters, never past `limit`.
std::string phrase(SeededRandom &random, std::size_t target, std::size_t limit)
{
    const Vocabulary &v = Vocabulary::instance();
    std::string text;
    // The attempts are capped because near the limit no word may fit, so the result can be shorter
    // than `target`. The last word may also run past it: with target 50 and limit 60, a text of 48
    // takes a word of 9 to reach 58, but one of 12 would make 61 and is skipped.
    for (int attempts = 0; text.size() < target && attempts < 200; ++attempts) {
        const std::string &word = v.word(random);
        const std::size_t grown = text.size() + (text.empty() ? 0 : 1) + word.size();
        if (grown > limit)
            continue; // a shorter word may still fit
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

// `reserved` is the room the caller needs for a tail, so title and tail together stay within 90
// characters. It must be at most 70, as the clamp below needs a limit of at least 20.
std::string title(SeededRandom &random, std::size_t reserved)
{
    const std::size_t limit = 90 - reserved;
    const auto target = std::size_t(std::clamp(52.0 + 16.0 * random.normal(), 20.0, double(limit)));
    std::string text;
    if (random.chance(0.1))
        text = std::to_string(random.between(3, 25)) + ' ';
    // A leading number already counts towards both the target and the limit.
    text += phrase(random, target > text.size() ? target - text.size() : 1, limit - text.size());
    if (random.chance(0.4)) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i == 0 || text[i - 1] == ' ')
                capitalise(text, i);
        }
    } else {
        capitalise(text, 0);
    }
    // The search starts a third of the way in, so that the colon does not come right at the start:
    // in a title of 60 characters it follows the word that ends at or after position 20. Colon and
    // question mark each add one character, hence the checks for a size below the limit.
    if (const std::size_t space = text.find(' ', text.size() / 3);
        random.chance(0.1) && space != std::string::npos && text.size() < limit)
        text = text.substr(0, space) + ":" + text.substr(space);
    else if (random.chance(0.05) && text.size() < limit)
        text += '?';
    return text;
}

std::string description(SeededRandom &random)
{
    if (random.chance(0.25))
        return {};
    // The exponent favours short texts: a draw of 0.5 gives 20 + 280 * 0.379, a target of 126,
    // where an even spread would give 160.
    const auto target = std::size_t(20 + 280 * std::pow(random.unit(), 1.4));
    std::string text;
    while (text.size() < target) {
        const std::size_t start = text.empty() ? 0 : text.size() + 1;
        std::string sentence = phrase(random, std::size_t(random.between(30, 110)), 300);
        // The extra 1 is the full stop. After 250 characters a sentence starts at 251, so one of
        // 48 fills the 300 exactly and one of 49 ends the text short of its target.
        if (start + sentence.size() + 1 > 300)
            break;
        if (!text.empty())
            text += ' ';
        text += sentence;
        capitalise(text, start);
        text += '.';
    }
    return text;
}

// Text beyond ASCII as real titles and notes have it: typographic punctuation most often, then
// words with accents and of other scripts, a third of them with capitals of their own.
std::string withTextBeyondAscii(SeededRandom &random, const std::string &text)
{
    static const char *const kPieces[] = { "–", "—", "’s", "…", "“quoted”", "café", "naïve", "résumé", "Zürich",
        "São Paulo", "München", "École", "Über", "Ελλάδα", "Москва", "東京", "Ñandú", "ÅRHUS" };
    const std::string piece = kPieces[random.below(int(std::size(kPieces)))];
    // The + 1 lets the search start at the very end and keeps the argument of below above zero for
    // an empty text.
    const std::size_t space = text.find(' ', std::size_t(random.below(int(text.size()) + 1)));
    if (space == std::string::npos)
        return text.empty() ? piece : text + ' ' + piece;
    // The space found stays in front of the rest: "Old maps" becomes "Old café maps". The piece
    // comes on top of the length limits of title and description.
    return text.substr(0, space) + ' ' + piece + text.substr(space);
}

std::string tags(SeededRandom &random)
{
    // The weights add up to 100 and the index drawn is the number of tags, so about 18 rows in 100
    // have none and 4 have six.
    static const WeightedPick count(std::vector<double> { 18, 22, 22, 16, 11, 7, 4 });
    const Vocabulary &v = Vocabulary::instance();
    std::string text;
    for (int i = count.draw(random); i > 0; --i) {
        if (!text.empty())
            text += ", ";
        text += v.topicWord(random);
        // A space inside a tag makes it two words; only the comma parts one tag from the next. The
        // same tag may be drawn twice for a row.
        if (random.chance(0.2))
            text += ' ' + v.topicWord(random);
    }
    return text;
}

// Lower-case letters and digits are kept, and a run of anything else becomes one dash: "Why Maps
// Matter: 7 Notes" gives "why-maps-matter-7-notes".
std::string slugOf(const std::string &title)
{
    std::string slug;
    for (char c : title) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            slug += c;
        else if (c >= 'A' && c <= 'Z')
            slug += char(c - 'A' + 'a');
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
        if (slug.size() >= 60)
            break;
    }
    // The cut at 60 characters, or punctuation at the end of the title, can leave a dash behind.
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug;
}

// The part before the first dot, or the whole text when there is none.
std::string siteName(const std::string &domain)
{
    std::string name = domain.substr(0, domain.find('.'));
    capitalise(name, 0);
    return name;
}

std::string wordsJoined(SeededRandom &random, int count, char separator, bool capitalised)
{
    const Vocabulary &v = Vocabulary::instance();
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        const std::size_t start = text.size();
        text += v.topicWord(random);
        if (capitalised)
            capitalise(text, start);
    }
    return text;
}

// The order must match the weights in kindOf, which casts the drawn index to this type.
enum class Kind { Video, Map, Encyclopedia, News, Document, Image, Web };

Kind kindOf(SeededRandom &random)
{
    // The weights add up to 100, so they read as percentages: 22 for Video up to 57 for Web.
    static const WeightedPick kinds(std::vector<double> { 22, 4, 6, 8, 2, 1, 57 });
    return Kind(kinds.draw(random));
}

std::string newsUrl(SeededRandom &random, const std::string &slug)
{
    static const char *const sections[] = { "india", "world", "business", "city/mumbai", "sports", "tech" };
    // Drawn before the shape is known, also for the shapes that leave it out.
    const std::string section = sections[random.below(int(std::size(sections)))];
    switch (random.below(5)) {
    case 0:
        return "https://www.bbc.co.uk/news/world-" + wordsJoined(random, 1, '-', false) + '-' + digits(random, 8);
    case 1:
        return "https://timesofindia.indiatimes.com/" + section + '/' + slug + "/articleshow/" + digits(random, 9)
            + ".cms";
    case 2:
        return "https://www.thehindu.com/news/national/" + slug + "/article" + digits(random, 8) + ".ece";
    case 3:
        return "https://www.ndtv.com/india-news/" + slug + '-' + digits(random, 7);
    default:
        return "https://economictimes.indiatimes.com/news/" + section + '/' + slug + "/articleshow/" + digits(random, 9)
            + ".cms";
    }
}

std::string webUrl(SeededRandom &random, const std::string &site, const std::string &slug)
{
    // The bounds below are cumulative: 25 in 100 get a dated path, 15 a blog host, 20 an article
    // number, 20 a page name, 8 a bare post number and the last 12 a tracking query.
    const int shape = random.below(100);
    if (site == "github.com")
        return "https://github.com/" + wordsJoined(random, 1, '-', false) + '/' + wordsJoined(random, 2, '-', false);
    // Drawing the month from 101 to 112 and dropping the first digit pads it: 107 gives "07".
    if (shape < 25)
        return "https://" + site + '/' + std::to_string(random.between(2012, 2025)) + '/'
            + std::to_string(random.between(101, 112)).substr(1) + '/' + slug + '/';
    if (shape < 40)
        return "https://blog." + site + "/posts/" + slug;
    if (shape < 60)
        return "https://" + site + "/articles/" + slug + '-' + digits(random, 6);
    if (shape < 80)
        return "https://www." + site + '/' + slug + ".html";
    if (shape < 88)
        return "https://" + site + "/?p=" + digits(random, random.between(3, 6));
    return "https://" + site + '/' + slug + "?utm_source=" + wordsJoined(random, 1, '-', false) + "&utm_medium=social";
}

// Local wall-clock text of a time given in microseconds since 1970-01-01T00:00, as the app stores it.
std::string timestampText(std::int64_t micros)
{
    // Expects a time from 1970 on, since division and remainder round towards zero and would give
    // a negative time of day before that.
    const std::int64_t days = micros / 86'400'000'000LL;
    const std::int64_t ofDay = micros % 86'400'000'000LL;
    // Civil date from a day count (proleptic Gregorian calendar, eras of 400 years).
    const std::int64_t z = days + 719468;
    // Years are counted from 1 March here, which puts the leap day last. For 2018-01-01, day 17532
    // gives z = 737000, era 5, day 6515 of the era, year 17 and day 306 of that year; mp is then
    // 10, so day 1 and month 1, and as the month is January the year is 17 + 2000 + 1.
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2));
    const std::int64_t seconds = ofDay / 1'000'000;
    char text[40];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day,
        int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60), int(ofDay / 1000 % 1000));
    // The fraction has three digits for whole milliseconds and six otherwise: 250,000 microseconds
    // end in ".250" and 250,007 in ".250007".
    if (ofDay % 1000 != 0)
        length += std::snprintf(text + length, sizeof text - std::size_t(length), "%03d", int(ofDay % 1000));
    return std::string(text, std::size_t(length));
}

std::string uuidText(SeededRandom &random)
{
    std::array<std::uint8_t, 16> bytes;
    const std::uint64_t high = random.next();
    const std::uint64_t low = random.next();
    for (int i = 0; i < 8; ++i) {
        bytes[std::size_t(i)] = std::uint8_t(high >> (8 * i));
        bytes[std::size_t(i + 8)] = std::uint8_t(low >> (8 * i));
    }
    // These two lines set the version and variant bits of a random (version 4) UUID: 0x9C becomes
    // 0x4C in byte 6, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give the usual groups of 8, 4, 4, 4 and 12 hex digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace

GeneratedLibrary LibraryGenerator::generate(int n)
{
    const Vocabulary &v = Vocabulary::instance();
    SeededRandom random(kSeed);

    // Serial numbers in insertion order, but for a few rows moved by imports and replacements.
    std::vector<std::int64_t> serials(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        serials[std::size_t(i)] = i + 1;
    // Swapping, rather than drawing new numbers, keeps each serial from 1 to n in use exactly
    // once.
    for (int i = 0; i < n; ++i) {
        if (random.chance(0.03))
            std::swap(serials[std::size_t(i)], serials[std::size_t(random.below(n))]);
    }

    constexpr std::int64_t kFirst = 1514764800LL * 1'000'000; // 2018-01-01T00:00
    constexpr std::int64_t kSpan = (1764547200LL - 1514764800LL) * 1'000'000; // until 2025-12-01

    // A stream of its own, so that the rest of the library is the same as without it.
    SeededRandom beyondAscii(kSeed ^ 0x75746638ULL);

    GeneratedLibrary library;
    // The bytes per row are only an estimate to spare reallocations; the buffer still grows if the
    // text needs more.
    library.reserve(n, qsizetype(n) * 440);
    for (int i = 0; i < n; ++i) {
        const Kind kind = kindOf(random);
        const std::string &site = v.site(random);
        // The odds are drawn only for Web and News, as && stops before them for the other kinds.
        const bool siteTail = (kind == Kind::Web || kind == Kind::News) && random.chance(0.33);
        const std::string tail = siteTail ? (random.chance(0.5) ? " | " : " - ") + siteName(site) : std::string();
        // The tail is made first because title has to know how much room to leave for it.
        std::string name = title(random, tail.size()) + tail;
        // Taken while the title is still plain ASCII, so the URL is too.
        const std::string slug = slugOf(name);

        std::string url;
        // Drawn for each kind, even where the switch below then replaces it.
        std::string category = v.category(random);
        switch (kind) {
        case Kind::Video:
            url = random.chance(0.7) ? "https://www.youtube.com/watch?v=" + token(random, 11, kUrlSafe)
                    + (random.chance(0.15) ? "&t=" + std::to_string(random.between(5, 3600)) + 's' : std::string())
                                     : "https://youtu.be/" + token(random, 11, kUrlSafe)
                    + (random.chance(0.4) ? "?si=" + token(random, 16, kUrlSafe) : std::string());
            break;
        case Kind::Map:
            url = random.chance(0.5) ? "https://maps.app.goo.gl/" + token(random, 17, kAlphanumeric)
                                     : "https://www.google.com/maps/place/" + wordsJoined(random, 3, '+', true) + "/@"
                    + std::to_string(random.between(-60, 70)) + '.' + digits(random, 7) + ','
                    + std::to_string(random.between(-170, 170)) + '.' + digits(random, 7) + ",15z";
            if (random.chance(0.7))
                category = "Location";
            break;
        case Kind::Encyclopedia:
            // The second draw happens only when the first fails, so "de" and "fr" get about 5 rows
            // in 100 each.
            url = std::string("https://")
                + (random.chance(0.9)        ? "en"
                        : random.chance(0.5) ? "de"
                                             : "fr")
                + ".wikipedia.org/wiki/" + wordsJoined(random, random.between(1, 4), '_', true);
            break;
        case Kind::News:
            url = newsUrl(random, slug);
            if (random.chance(0.5))
                category = "News";
            break;
        case Kind::Document:
            url = "https://docs.google.com/document/d/" + token(random, 44, kUrlSafe) + "/edit"
                + (random.chance(0.5) ? "?usp=sharing" : "");
            break;
        case Kind::Image:
            url = "https://photos.app.goo.gl/" + token(random, 17, kAlphanumeric);
            break;
        case Kind::Web:
            url = webUrl(random, site, slug);
            break;
        }

        // Dividing and multiplying by 1000 drops the microseconds, and four rows in five then get
        // 1 to 999 of them back. The library thus holds timestamps with both three and six digits
        // of fraction.
        const std::int64_t created = kFirst + std::int64_t(random.unit() * double(kSpan)) / 1000 * 1000
            + (random.chance(0.8) ? random.between(1, 999) : 0);
        // The cap at the end of the span keeps a late row from being updated after the library's
        // last day.
        const std::int64_t updated = random.chance(0.33)
            ? std::min(kFirst + kSpan, created + std::int64_t(random.unit() * 7e13)) // up to about two years
            : created;

        const std::string id = uuidText(random);
        const std::string serial = std::to_string(serials[std::size_t(i)]);
        std::string text = description(random);
        if (beyondAscii.chance(0.15))
            name = withTextBeyondAscii(beyondAscii, name);
        // An empty description stays empty and takes nothing from the second stream.
        if (!text.empty() && beyondAscii.chance(0.1))
            text = withTextBeyondAscii(beyondAscii, text);
        const std::string tagText = tags(random);
        const std::string createdText = timestampText(created);
        const std::string updatedText = timestampText(updated);
        // The fields must follow the order of GeneratedLibrary::Column. append copies their
        // characters, so these strings need to live only until it returns.
        library.append({ id, serial, url, name, text, category, tagText, random.chance(0.12) ? "1" : "0", createdText,
            updatedText });
    }
    return library;
}
