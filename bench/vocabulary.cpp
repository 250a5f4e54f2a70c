#include "vocabulary.h"

#include <iterator>
#include <unordered_set>

namespace {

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
constexpr int kFunctionWords = 30; // the commonest words never make a tag

std::string madeUpWord(SeededRandom &random, int syllables)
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

} // namespace

const Vocabulary &Vocabulary::instance()
{
    static const Vocabulary vocabulary;
    return vocabulary;
}

Vocabulary::Vocabulary()
    : m_word(WeightedPick::zipf(kVocabularySize, 1.0, 2.7))
    , m_topicWord(WeightedPick::zipf(kVocabularySize - kFunctionWords, 1.0, 2.7))
    , m_site(WeightedPick::zipf(kSiteCount, 1.1, 1.0))
    , m_category(WeightedPick::zipf(int(std::size(kCategories)), 1.0, 1.0))
{
    SeededRandom random(20261216 ^ 0x766f6361ULL); // its own sequence, whatever the size generated
    std::unordered_set<std::string> seen;
    for (const char *word : kCommonWords) {
        if (seen.insert(word).second)
            m_words.emplace_back(word);
    }
    while (int(m_words.size()) < kVocabularySize) {
        // Rarer words are longer, as in real text.
        const int rank = int(m_words.size());
        const int syllables = 2 + (rank > 1500 && random.chance(0.6)) + (rank > 5000 && random.chance(0.5));
        std::string word = madeUpWord(random, syllables);
        if (word.size() >= 3 && seen.insert(word).second)
            m_words.push_back(std::move(word));
    }
    for (const char *site : { "github.com", "medium.com", "stackoverflow.com", "arxiv.org", "substack.com" })
        m_sites.emplace_back(site);
    while (int(m_sites.size()) < kSiteCount) {
        std::string site = madeUpWord(random, random.between(2, 3));
        if (random.chance(0.2))
            site += madeUpWord(random, 1);
        site += kTopLevelDomains[random.below(int(std::size(kTopLevelDomains)))];
        if (seen.insert(site).second)
            m_sites.push_back(std::move(site));
    }
}

const std::string &Vocabulary::word(SeededRandom &random) const
{
    return m_words[std::size_t(m_word.draw(random))];
}

const std::string &Vocabulary::topicWord(SeededRandom &random) const
{
    return m_words[std::size_t(kFunctionWords + m_topicWord.draw(random))];
}

const std::string &Vocabulary::site(SeededRandom &random) const
{
    return m_sites[std::size_t(m_site.draw(random))];
}

const char *Vocabulary::category(SeededRandom &random) const
{
    return kCategories[m_category.draw(random)];
}
