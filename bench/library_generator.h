#pragma once

#include "generated_library.h"

// The one source of bench data: a library shaped like a real one, the same for the same size on
// every run (fixed seed, its own random engine).
//
// - Words: a vocabulary of about 8,000 words drawn by Zipf's law (Zipf–Mandelbrot, s = 1.0,
//   q = 2.7): a hundred real common English words first, then made-up ones of two to four
//   syllables, longer the rarer. Titles, descriptions, tags, slugs and site names use them.
// - Titles of 20–90 characters (about 57 on average), of web pages and news a third of the time
//   with a " | Site" or " - Site" tail;
//   descriptions empty for a quarter, else 20–300 characters of sentences; 0–6 tags (most have
//   one to three), a fifth of them two words. About 15 % of titles and 10 % of descriptions have
//   text beyond ASCII: dashes, quotes, accented words, other scripts, some with capitals.
// - 24 categories (the 14 the app starts with and 10 more) with Zipf-like sizes, "General" the
//   largest at about a sixth; map links mostly under "Location", news links mostly under "News".
// - URLs of real shapes: video watch and short links (22 %), map places and short links (4 %),
//   encyclopedia articles (6 %), five news sites (8 %), documents (2 %), image shares (1 %), and
//   blogs, repositories, dated articles and query strings for the rest.
// - About 12 % favourites. Creation times spread over 2018–2025 at random, not in insertion order;
//   a third were edited later. Serial numbers follow insertion order except for about 3 % of rows.
class LibraryGenerator
{
public:
    LibraryGenerator() = delete;

    [[nodiscard]] static GeneratedLibrary generate(int n);
};
