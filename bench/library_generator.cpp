#include "library_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 20261216;

// splitmix64: small, quick, and the same numbers with every compiler and standard library.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    int below(int bound) { return std::min(bound - 1, int(unit() * bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return unit() < p; }
    double normal() { return std::sqrt(-2.0 * std::log(1.0 - unit())) * std::cos(6.283185307179586 * unit()); }

private:
    std::uint64_t m_state;
};

// Draws an index by weight: one binary search over the running sums.
class WeightedPick
{
public:
    explicit WeightedPick(const std::vector<double> &weights)
    {
        double sum = 0;
        for (double weight : weights)
            m_sums.push_back(sum += weight);
    }
    int draw(Random &random) const
    {
        const auto found = std::upper_bound(m_sums.begin(), m_sums.end(), random.unit() * m_sums.back());
        return int(std::min<std::ptrdiff_t>(found - m_sums.begin(), std::ptrdiff_t(m_sums.size()) - 1));
    }

private:
    std::vector<double> m_sums;
};

std::vector<double> zipfWeights(int count, double s, double q)
{
    std::vector<double> weights;
    for (int rank = 1; rank <= count; ++rank)
        weights.push_back(1.0 / std::pow(rank + q, s));
    return weights;
}

// The most frequent words of English titles and notes, most frequent first.
const char *const kCommonWords[] = { "the", "of", "and", "to", "a", "in", "for", "how", "is", "on", "with", "your",
    "what", "why", "you", "from", "new", "guide", "best", "about", "my", "video", "first", "life", "world", "history",
    "by", "at", "all", "learn", "make", "news", "time", "one", "more", "data", "people", "music", "science", "design",
    "story", "free", "day", "part", "book", "ways", "work", "year", "power", "code", "money", "speech", "language",
    "future", "health", "war", "love", "city", "water", "art", "top", "tips", "full", "python", "change", "case",
    "state", "introduction", "open", "great", "building", "simple", "real", "small", "inside", "behind", "using",
    "without", "every", "should", "after", "before", "between", "energy", "climate", "market", "memory", "writing",
    "travel", "garden", "ocean", "physics", "culture", "startup", "budget", "notes", "lecture", "interview", "review",
    "explained", "answers", "questions", "lessons", "course", "podcast", "episode", "chapter", "live" };

const char *const kOnsets[]
    = { "", "", "b", "c", "d", "f", "g", "h", "k", "l", "l", "m", "m", "n", "p", "p", "r", "r", "s", "s", "t", "t", "v",
          "w", "br", "ch", "cl", "cr", "dr", "fl", "gr", "pl", "pr", "sh", "sp", "st", "str", "th", "tr" };
const char *const kVowels[] = { "a", "a", "e", "e", "i", "i", "o", "o", "u", "ai", "ea", "ee", "io", "ou", "y" };
const char *const kCodas[]
    = { "", "", "", "", "n", "n", "r", "r", "s", "t", "l", "m", "nd", "ng", "nt", "st", "rt", "ck", "x", "ld", "ct" };
const char *const kTopLevelDomains[] = { ".com", ".com", ".com", ".org", ".net", ".io", ".dev", ".co.uk", ".de" };

// The app's own starting categories first, then more; largest first.
const char *const kCategories[] = { "General", "Technology", "News", "AI", "History", "Music", "Books", "Politics",
    "Science", "Personal", "Language", "Motivation", "Health", "Travel", "Finance", "Religion", "App Building",
    "Location", "Speeches", "Writing", "Design", "Cooking", "Sports", "Education" };

constexpr int kVocabularySize = 8000;
constexpr int kSiteCount = 2000;
constexpr int kFunctionWords = 30; // the first common words never make a tag

std::string madeUpWord(Random &random, int syllables)
{
    std::string word;
    for (int i = 0; i < syllables; ++i) {
        word += kOnsets[random.below(int(std::size(kOnsets)))];
        word += kVowels[random.below(int(std::size(kVowels)))];
        if (i == syllables - 1 || random.chance(0.3))
            word += kCodas[random.below(int(std::size(kCodas)))];
    }
    return word;
}

struct Vocabulary
{
    std::vector<std::string> words;
    std::vector<std::string> sites; // domains such as "trenmora.io"
    WeightedPick word { zipfWeights(kVocabularySize, 1.0, 2.7) };
    WeightedPick tagWord { zipfWeights(kVocabularySize - kFunctionWords, 1.0, 2.7) };
    WeightedPick site { zipfWeights(kSiteCount, 1.1, 1.0) };
    WeightedPick category { zipfWeights(int(std::size(kCategories)), 1.0, 1.0) };

    Vocabulary()
    {
        Random random(kSeed ^ 0x766f6361ULL);
        std::unordered_set<std::string> seen;
        for (const char *word : kCommonWords) {
            if (seen.insert(word).second)
                words.emplace_back(word);
        }
        while (int(words.size()) < kVocabularySize) {
            // Rarer words are longer, as in real text.
            const int rank = int(words.size());
            const int syllables = 2 + (rank > 1500 && random.chance(0.6)) + (rank > 5000 && random.chance(0.5));
            std::string word = madeUpWord(random, syllables);
            if (word.size() >= 3 && seen.insert(word).second)
                words.push_back(std::move(word));
        }
        // A few sites everyone saves from, then many small ones.
        for (const char *site : { "github.com", "medium.com", "stackoverflow.com", "arxiv.org", "substack.com" })
            sites.emplace_back(site);
        while (int(sites.size()) < kSiteCount) {
            std::string site = madeUpWord(random, random.between(2, 3));
            if (random.chance(0.2))
                site += madeUpWord(random, 1);
            site += kTopLevelDomains[random.below(int(std::size(kTopLevelDomains)))];
            if (seen.insert(site).second)
                sites.push_back(std::move(site));
        }
    }
};

const Vocabulary &vocabulary()
{
    static const Vocabulary instance;
    return instance;
}

void capitalise(std::string &text, std::size_t at)
{
    if (at < text.size() && text[at] >= 'a' && text[at] <= 'z')
        text[at] = char(text[at] - 'a' + 'A');
}

std::string digits(Random &random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += char('0' + random.below(10));
    return text;
}

std::string token(Random &random, int count, std::string_view alphabet)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += alphabet[std::size_t(random.below(int(alphabet.size())))];
    return text;
}

constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Words up to `target` characters, never past `limit`.
std::string phrase(Random &random, std::size_t target, std::size_t limit)
{
    const Vocabulary &v = vocabulary();
    std::string text;
    for (int attempts = 0; text.size() < target && attempts < 200; ++attempts) {
        const std::string &word = v.words[std::size_t(v.word.draw(random))];
        const std::size_t grown = text.size() + (text.empty() ? 0 : 1) + word.size();
        if (grown > limit)
            continue; // a shorter word may still fit
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

std::string title(Random &random, std::size_t reserved)
{
    const std::size_t limit = 90 - reserved;
    const auto target = std::size_t(std::clamp(52.0 + 16.0 * random.normal(), 20.0, double(limit)));
    std::string text;
    if (random.chance(0.1))
        text = std::to_string(random.between(3, 25)) + ' ';
    text += phrase(random, target > text.size() ? target - text.size() : 1, limit - text.size());
    if (random.chance(0.4)) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i == 0 || text[i - 1] == ' ')
                capitalise(text, i);
        }
    } else {
        capitalise(text, 0);
    }
    if (const std::size_t space = text.find(' ', text.size() / 3);
        random.chance(0.1) && space != std::string::npos && text.size() < limit)
        text.insert(space, ":");
    else if (random.chance(0.05) && text.size() < limit)
        text += '?';
    return text;
}

std::string description(Random &random)
{
    if (random.chance(0.25))
        return {};
    const auto target = std::size_t(20 + 280 * std::pow(random.unit(), 1.4));
    std::string text;
    while (text.size() < target) {
        const std::size_t start = text.empty() ? 0 : text.size() + 1;
        std::string sentence = phrase(random, std::size_t(random.between(30, 110)), 300);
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

std::string tags(Random &random)
{
    static const WeightedPick count({ 18, 22, 22, 16, 11, 7, 4 });
    const Vocabulary &v = vocabulary();
    std::string text;
    for (int i = count.draw(random); i > 0; --i) {
        if (!text.empty())
            text += ", ";
        text += v.words[std::size_t(kFunctionWords + v.tagWord.draw(random))];
        if (random.chance(0.2))
            text += ' ' + v.words[std::size_t(kFunctionWords + v.tagWord.draw(random))];
    }
    return text;
}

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
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug;
}

std::string siteName(const std::string &domain)
{
    std::string name = domain.substr(0, domain.find('.'));
    capitalise(name, 0);
    return name;
}

std::string wordsJoined(Random &random, int count, char separator, bool capitalised)
{
    const Vocabulary &v = vocabulary();
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        const std::size_t start = text.size();
        text += v.words[std::size_t(kFunctionWords + v.tagWord.draw(random))];
        if (capitalised)
            capitalise(text, start);
    }
    return text;
}

enum class Kind { Video, Map, Encyclopedia, News, Document, Image, Web };

Kind kindOf(Random &random)
{
    static const WeightedPick kinds({ 22, 4, 6, 8, 2, 1, 57 });
    return Kind(kinds.draw(random));
}

std::string newsUrl(Random &random, const std::string &slug)
{
    static const char *const sections[] = { "india", "world", "business", "city/mumbai", "sports", "tech" };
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

std::string webUrl(Random &random, const std::string &site, const std::string &slug)
{
    const int shape = random.below(100);
    if (site == "github.com")
        return "https://github.com/" + wordsJoined(random, 1, '-', false) + '/' + wordsJoined(random, 2, '-', false);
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
    const std::int64_t days = micros / 86'400'000'000LL;
    const std::int64_t ofDay = micros % 86'400'000'000LL;
    // Civil date from a day count (proleptic Gregorian calendar, eras of 400 years).
    const std::int64_t z = days + 719468;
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
    if (ofDay % 1000 != 0)
        length += std::snprintf(text + length, sizeof text - std::size_t(length), "%03d", int(ofDay % 1000));
    return std::string(text, std::size_t(length));
}

std::string uuidText(Random &random)
{
    std::array<std::uint8_t, 16> bytes;
    const std::uint64_t high = random.next();
    const std::uint64_t low = random.next();
    for (int i = 0; i < 8; ++i) {
        bytes[std::size_t(i)] = std::uint8_t(high >> (8 * i));
        bytes[std::size_t(i + 8)] = std::uint8_t(low >> (8 * i));
    }
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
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
    const Vocabulary &v = vocabulary();
    Random random(kSeed);

    // Serial numbers in insertion order, but for a few rows moved by imports and replacements.
    std::vector<std::int64_t> serials(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        serials[std::size_t(i)] = i + 1;
    for (int i = 0; i < n; ++i) {
        if (random.chance(0.03))
            std::swap(serials[std::size_t(i)], serials[std::size_t(random.below(n))]);
    }

    constexpr std::int64_t kFirst = 1514764800LL * 1'000'000; // 2018-01-01T00:00
    constexpr std::int64_t kSpan = (1764547200LL - 1514764800LL) * 1'000'000; // until 2025-12-01

    GeneratedLibrary library;
    library.reserve(n, qsizetype(n) * 440);
    for (int i = 0; i < n; ++i) {
        const Kind kind = kindOf(random);
        const std::string &site = v.sites[std::size_t(v.site.draw(random))];
        const bool siteTail = (kind == Kind::Web || kind == Kind::News) && random.chance(0.33);
        const std::string tail = siteTail ? (random.chance(0.5) ? " | " : " - ") + siteName(site) : std::string();
        const std::string name = title(random, tail.size()) + tail;
        const std::string slug = slugOf(name);

        std::string url;
        std::string category = kCategories[v.category.draw(random)];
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

        const std::int64_t created = kFirst + std::int64_t(random.unit() * double(kSpan)) / 1000 * 1000
            + (random.chance(0.8) ? random.between(1, 999) : 0);
        const std::int64_t updated = random.chance(0.33)
            ? std::min(kFirst + kSpan, created + std::int64_t(random.unit() * 7e13)) // up to about two years
            : created;

        const std::string id = uuidText(random);
        const std::string serial = std::to_string(serials[std::size_t(i)]);
        const std::string text = description(random);
        const std::string tagText = tags(random);
        const std::string createdText = timestampText(created);
        const std::string updatedText = timestampText(updated);
        library.append({ id, serial, url, name, text, category, tagText, random.chance(0.12) ? "1" : "0", createdText,
            updatedText });
    }
    return library;
}
