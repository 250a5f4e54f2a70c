#pragma once

#include "seeded_random.h"
#include "weighted_pick.h"

#include <string>
#include <vector>

// The words, sites and categories of the bench's library, each drawn by Zipf's law: 8,000 words
// (a hundred real common English words first, then made-up ones of two to four syllables, longer
// the rarer), 2,000 web sites (a few everyone saves from, then made-up ones) and 24 categories
// (the 14 the app starts with, then more). The same on every run.
class Vocabulary
{
public:
    [[nodiscard]] static const Vocabulary &instance();

    [[nodiscard]] const std::string &word(SeededRandom &random) const;
    // A word for a tag: never one of the commonest (articles, prepositions).
    [[nodiscard]] const std::string &topicWord(SeededRandom &random) const;
    // A domain such as "trenmora.io".
    [[nodiscard]] const std::string &site(SeededRandom &random) const;
    [[nodiscard]] const char *category(SeededRandom &random) const;

private:
    Vocabulary();

    std::vector<std::string> m_words;
    std::vector<std::string> m_sites;
    WeightedPick m_word;
    WeightedPick m_topicWord;
    WeightedPick m_site;
    WeightedPick m_category;
};
