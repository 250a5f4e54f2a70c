/*
 * Builds a list of made-up references from a seeded random generator, so that repeated runs of one
 * build measure the same data. makeSyntheticLibrary() draws lengths and choices from one shared
 * engine, and words() fills the text fields from it. Since every draw advances that engine,
 * adding, removing or moving one changes all the rows after it.
 */
#include "bench_library.h"

#include <random>

namespace {

const char *const kWords[] = { "learning", "design", "history", "python", "market", "energy", "climate", "music",
    "notes", "guide", "future", "science", "travel", "health", "budget", "speech", "writing", "memory", "startup",
    "culture", "ocean", "garden", "physics", "story" };
const char *const kCategories[] = { "AI", "App Building", "Politics", "History", "Technology", "News", "Religion",
    "Music", "Books", "Language", "Motivation", "Personal", "Location", "General", "Science", "Health", "Travel",
    "Finance", "Speeches", "Writing" };

QString words(std::mt19937 &random, int targetLength, const char *separator)
{
    QString text;
    std::uniform_int_distribution<int> pick(0, std::size(kWords) - 1);
    // Stops at the first word that reaches the target, so the result may be longer: 29 characters
    // with a target of 30 can grow to 38 with a space and "learning". A target of zero or less
    // gives empty text.
    while (text.size() < targetLength) {
        if (!text.isEmpty())
            text += QLatin1String(separator);
        text += QLatin1String(kWords[pick(random)]);
    }
    return text;
}

} // namespace

QList<Reference> makeSyntheticLibrary(int n)
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> category(0, std::size(kCategories) - 1);
    std::uniform_int_distribution<int> tagCount(1, 4);
    std::uniform_int_distribution<int> urlLength(60, 90);
    std::uniform_int_distribution<int> titleLength(30, 50);
    std::uniform_int_distribution<int> descriptionLength(80, 120);
    const qint64 start = Timestamp::parse(u"2022-01-01T08:00:00.000").value().localMicroseconds();

    QList<Reference> library;
    library.reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool youTube = percent(random) < 20;
        QString url = youTube ? QStringLiteral("https://www.youtube.com/watch?v=")
                              : QStringLiteral("https://www.example.org/articles/");
        // The prefix counts towards the drawn length: a target of 60 after the 32 characters of
        // the video prefix leaves 28 for words. The last word can overshoot, hence the cut to 90.
        url += words(random, urlLength(random) - url.size(), "-");
        url.truncate(90);
        QStringList tags;
        // Every word has at least five letters, so a target of 4 yields exactly one word per tag.
        // The same word may be drawn twice.
        for (int t = tagCount(random); t > 0; --t)
            tags.append(words(random, 4, ""));
        // Rows are one minute apart plus 0 to 99 ms, so creation times rise strictly with i. The
        // qint64 cast is needed because the product passes the 32-bit range from i = 36.
        const qint64 created = start + qint64(i) * 60'000'000 + percent(random) * 1000;
        library.append(Reference(i + 1, url, words(random, titleLength(random), " "),
            words(random, descriptionLength(random), " "), QLatin1String(kCategories[category(random)]),
            tags.join(QStringLiteral(", ")), percent(random) < 15, std::nullopt,
            Timestamp::fromLocalMicroseconds(created), Timestamp::fromLocalMicroseconds(created)));
    }
    return library;
}
