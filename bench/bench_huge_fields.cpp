/*
 * Writes two databases of the same rows that differ only in the length of titles and descriptions,
 * launches the app on each, and holds the huge one to limits computed from the short one.
 * library() builds the rows, AppDatabase::create stores them, and medianStart() condenses repeated
 * launches into one Start per directory. The short figures have to be measured before the checks,
 * because each limit is a multiple of one of them.
 */
#include "bench_huge_fields.h"

#include "app_database.h"
#include "app_launch.h"
#include "figure_report.h"
#include "generated_library.h"
#include "samples.h"

#include <QDir>
#include <cstdio>
#include <string>

namespace {

constexpr int kReferences = 100;
constexpr int kRuns = 3;

// Words rather than one endless word: a page title or a pasted text wraps like prose.
std::string prose(std::size_t characters, int seed)
{
    // The seed makes the text differ from row to row. Titles use i and descriptions -i, so the two
    // are equal only in row 0.
    const std::string words = "Lorem ipsum dolor sit amet " + std::to_string(seed) + ", consectetur adipiscing elit. ";
    std::string text;
    text.reserve(characters + words.size());
    while (text.size() < characters)
        text += words;
    // The loop adds whole phrases and can overshoot; the cut gives exactly the requested length.
    // The phrase is plain ASCII, so bytes and characters count the same.
    text.resize(characters);
    return text;
}

GeneratedLibrary library(std::size_t fieldCharacters)
{
    GeneratedLibrary rows;
    for (int i = 0; i < kReferences; ++i) {
        // 24 fixed characters, 12 digits and the terminator take 37 of these 40 bytes.
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
        const std::string serial = std::to_string(i + 1);
        const std::string url = "https://example.com/" + std::to_string(i);
        const std::string title = fieldCharacters > 0 ? prose(fieldCharacters, i) : "Reference " + std::to_string(i);
        const std::string text = fieldCharacters > 0 ? prose(fieldCharacters, -i) : "Notes on " + std::to_string(i);
        rows.append({ id, serial, url, title, text, "General", "bench", i % 7 == 0 ? "1" : "0",
            "2024-05-01T09:30:00.250", "2024-05-01T09:30:00.250" });
    }
    return rows;
}

struct Start
{
    double window = 0;
    double cards = 0;
    double guiCpu = 0;
};

Start medianStart(const QString &directory)
{
    (void)AppLaunch::run(directory, true); // warms the caches, untimed
    Samples window;
    Samples cards;
    Samples guiCpu;
    for (int run = 0; run < kRuns; ++run) {
        // A failed start adds to none of the three lists, so the medians cover the same launches,
        // though each may come from a different one.
        if (const AppLaunch::Result start = AppLaunch::run(directory, true); start.ok(true)) {
            window.add(start.windowMs);
            cards.add(start.cardsMs);
            guiCpu.add(start.guiCpuMs);
        }
    }
    return { window.median(), cards.median(), guiCpu.median() };
}

} // namespace

void runHugeFieldsBench(FigureReport &report, int fieldMegabytes, const QString &workDir)
{
    const QString shortDirectory = workDir + QStringLiteral("/short");
    const QString hugeDirectory = workDir + QStringLiteral("/huge");
    QDir().mkpath(shortDirectory);
    QDir().mkpath(hugeDirectory);
    AppDatabase::create(shortDirectory, library(0));
    // Widened before multiplying, since the product would overflow a 32-bit int from 2148 upwards.
    // A value of 1 gives two fields of 1,000,000 characters in each of the 100 rows, about 200 MB
    // of text.
    AppDatabase::create(hugeDirectory, library(std::size_t(fieldMegabytes) * 1'000'000));

    const Start shortFields = medianStart(shortDirectory);
    const Start hugeFields = medianStart(hugeDirectory);
    const std::string huge = "start_with_huge_fields_" + std::to_string(fieldMegabytes) + "mb";
    report.figure("start_with_short_fields", shortFields.cards);
    report.figure("start_with_short_fields_window", shortFields.window);
    report.figure("start_with_short_fields_gui_cpu", shortFields.guiCpu);
    // A short median of 400 ms, for example, allows 600 ms here.
    report.check(huge, hugeFields.cards, 1.5 * shortFields.cards, "1.5 × start_with_short_fields");
    // Whether the text freezes the window: its first frame, and the GUI thread's work until cards.
    report.check(huge + "_window", hugeFields.window, 1.5 * shortFields.window, "1.5 × start_with_short_fields_window");
    report.check(
        huge + "_gui_cpu", hugeFields.guiCpu, 1.5 * shortFields.guiCpu, "1.5 × start_with_short_fields_gui_cpu");
}
