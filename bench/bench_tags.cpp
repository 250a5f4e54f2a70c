#include "bench_tags.h"

#include "figure_report.h"
#include "library/app_state.h"
#include "linkhealth/link_checker.h"
#include "samples.h"
#include "stopwatch.h"
#include "stub_http_server.h"

#include <QEventLoop>
#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Tags of the library as a user meets them: the first of every hundredth reference.
QStringList someTags(const AppState &state, int count)
{
    QStringList tags;
    QSet<QString> seen;
    const QList<Reference> &library = state.allReferences();
    for (qsizetype i = 0; i < library.size() && tags.size() < count; i += 100) {
        const QStringList list = library.at(i).tagList();
        if (!list.isEmpty() && !seen.contains(list.first())) {
            seen.insert(list.first());
            tags.append(list.first());
        }
    }
    return tags;
}

} // namespace

void runTagBench(FigureReport &report, AppState &state)
{
    const QStringList tags = someTags(state, 40);
    Samples suggest;
    for (const QString &tag : tags) {
        // The first keys of a word, where the most tags fit, and a part from its middle.
        for (const QString &typed : { tag.left(1), tag.left(2), tag.left(3), tag.mid(1, 3) })
            suggest.add(timeMs([&] { (void)state.suggestTags(typed, { tags.first() }); }));
    }
    report.check("tag_suggest", suggest.median(), 2, "2 ms");
    report.figure("tag_suggest_worst", suggest.worst());

    Samples filter;
    for (const QString &tag : tags) {
        filter.add(timeMs([&] { state.setTagFilter(tag); }));
        filter.add(timeMs([&] { state.setTagFilter(QString()); }));
    }
    report.check("tag_filter", filter.median(), 16, "16 ms");
    report.figure("tag_filter_worst", filter.worst());
}

void runLinkCheckBench(FigureReport &report)
{
    // Ten hosts of 100 links each, every one answered at once.
    std::vector<std::unique_ptr<StubHttpServer>> servers;
    QList<LinkChecker::Link> links;
    for (int host = 0; host < 10; ++host) {
        servers.push_back(std::make_unique<StubHttpServer>());
        StubResponse ok;
        ok.body = "ok";
        servers.back()->route(u"/page"_s, ok);
        for (int i = 0; i < 100; ++i)
            links.append({ u"ref-%1-%2"_s.arg(host).arg(i), servers.back()->url(u"/page?%1"_s.arg(i)).toString() });
    }
    LinkChecker checker;
    QEventLoop loop;
    QObject::connect(&checker, &LinkChecker::finished, &loop, &QEventLoop::quit);
    int failed = 0;
    int mostAtOnce = 0;
    QObject::connect(&checker, &LinkChecker::checked, &checker, [&](const LinkCheckResult &result) {
        failed += result.broken() ? 1 : 0;
        // Counted as each link ends, before the next one starts: all that are under way.
        mostAtOnce = std::max(mostAtOnce, checker.activeRequests() + 1);
    });
    const double ms = timeMs([&] {
        checker.start(links);
        loop.exec();
    });
    report.figure("link_check", 1000.0 * double(links.size()) / ms, "links/s");
    report.check("link_check_at_once", mostAtOnce, checker.limits().atOnce, "8 requests", "requests");
    if (failed > 0)
        std::fprintf(stderr, "link_check: %d of %lld links reported broken\n", failed, qlonglong(links.size()));
}
