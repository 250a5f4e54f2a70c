#include "bench_filter.h"

#include "cpu_clock.h"
#include "figure_report.h"
#include "library/library_index.h"
#include "library_generator.h"
#include "samples.h"

#include <map>
#include <string>

namespace {

struct Step
{
    std::string kind; // empty for a step that is not timed
    QString query;
};

// The queries, in order, that the keystroke bench's keys give.
QList<Step> keystrokeQueries()
{
    QList<Step> steps;
    for (const char16_t *letters : { u"history", u"energy", u"python", u"story", u"market", u"lecture" }) {
        const QString word = QString::fromUtf16(letters);
        for (qsizetype i = 1; i <= word.size(); ++i)
            steps.append({ i == 1 ? "first" : "narrowing", word.left(i) });
        for (qsizetype i = word.size() - 1; i >= 0; --i)
            steps.append({ "backspace", word.left(i) });
    }
    for (const char16_t *query : { u"climate", u"the future of", u"youtu", u"podcast episode", u"notes", u"zqxv" }) {
        steps.append({ "paste", QString::fromUtf16(query) });
        steps.append({ {}, QString() });
    }
    const std::pair<const char16_t *, const char16_t *> edits[] = { { u"history", u"m" }, { u"garden", u"sgarden" },
        { u"speech", u"memory" }, { u"climate", u"climatre" }, { u"design", u"t" } };
    for (const auto &[from, to] : edits) {
        steps.append({ {}, QString::fromUtf16(from) });
        steps.append({ "non_extension", QString::fromUtf16(to) });
        steps.append({ {}, QString() });
    }
    return steps;
}

} // namespace

void runFilterBench(FigureReport &report, int n)
{
    LibraryIndex index;
    index.rebuild(LibraryGenerator::generate(n).references());
    LibraryIndex::Filter filter { QStringLiteral("All"), false, {}, QStringLiteral("newest"), {} };
    (void)index.apply(filter);

    const CpuClock clock = CpuClock::ofCurrentThread();
    std::map<std::string, std::pair<Samples, Samples>> kinds; // CPU, wall
    for (const Step &step : keystrokeQueries()) {
        filter.query = step.query;
        const double cpuStart = clock.ms();
        const double wallStart = CpuClock::wallMs();
        (void)index.apply(filter);
        if (step.kind.empty())
            continue;
        kinds[step.kind].first.add(clock.ms() - cpuStart);
        kinds[step.kind].second.add(CpuClock::wallMs() - wallStart);
    }
    for (const auto &[kind, samples] : kinds) {
        const std::string name = "filter_" + kind;
        report.figure(name + "_cpu_median", samples.first.median());
        report.figure(name + "_cpu_worst", samples.first.worst());
        report.figure(name + "_wall_median", samples.second.median());
        report.figure(name + "_wall_worst", samples.second.worst());
    }
}
