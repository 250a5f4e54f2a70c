#include "bench_tags.h"

#include "app_window.h"
#include "cpu_clock.h"
#include "database_probe.h"
#include "figure_report.h"
#include "library/app_state.h"
#include "linkhealth/link_checker.h"
#include "samples.h"
#include "stopwatch.h"
#include "stub_http_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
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

// A frame's cost of each action, GUI-thread CPU and wall time, and the statements they caused.
class FrameTimer
{
public:
    FrameTimer(AppWindow &app, DatabaseProbe &probe)
        : m_app(app)
        , m_probe(probe)
    {
    }

    void timed(const std::function<void()> &action)
    {
        m_probe.settle();
        const long long before = m_probe.statements();
        const AppWindow::Cost cost = m_app.untilFrame(action);
        m_probe.settle();
        m_statements += m_probe.statements() - before;
        if (!cost.framed) {
            std::fprintf(stderr, "an action drew no frame\n");
            return;
        }
        m_cpu.add(cost.cpuMs);
        m_wall.add(cost.wallMs);
    }

    void untimed(const std::function<void()> &action)
    {
        (void)m_app.untilFrame(action);
        m_probe.settle();
    }

    // Frames until `done` holds, for at most five seconds.
    bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000)
            untimed([] {});
        return done();
    }

    // The figures as name_cpu_median, name_cpu_worst (held to 16 ms when `budgeted`),
    // name_wall_median and name_wall_worst; the statements are returned.
    long long report(FigureReport &report, const std::string &name, bool budgeted = true) const
    {
        report.figure(name + "_cpu_median", m_cpu.median());
        if (budgeted)
            report.check(name + "_cpu_worst", m_cpu.worst(), report.forSize(16, 100),
                report.n() <= 100'000 ? "16 ms" : "100 ms");
        else
            report.figure(name + "_cpu_worst", m_cpu.worst());
        report.figure(name + "_wall_median", m_wall.median());
        report.figure(name + "_wall_worst", m_wall.worst());
        return m_statements;
    }

private:
    AppWindow &m_app;
    DatabaseProbe &m_probe;
    Samples m_cpu;
    Samples m_wall;
    long long m_statements = 0;
};

QQuickItem *item(const AppWindow &app, const char *objectName)
{
    return app.window()->findChild<QQuickItem *>(QString::fromLatin1(objectName));
}

// Each of the first four letters of tags of the library typed into the tags field of the add form
// (opened with Ctrl+N, as the user does), the field emptied between tags.
void typeTags(AppWindow &app, FrameTimer &keys, const QStringList &tags)
{
    QQuickWindow *window = app.window();
    keys.untimed([&] { QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier); });
    // The page takes the keys into its link field once it is shown.
    if (!keys.waitFor([&] {
            const QQuickItem *url = item(app, "urlField");
            return url && url->hasActiveFocus();
        })) {
        std::fprintf(stderr, "the add form did not open\n");
        return;
    }
    QQuickItem *input = item(app, "tagInput");
    if (input)
        keys.untimed([&] { input->forceActiveFocus(Qt::TabFocusReason); });
    if (!input || !input->hasActiveFocus()) {
        std::fprintf(stderr, "the tags field did not take the keyboard\n");
        return;
    }
    int opened = 0;
    int typed = 0;
    for (const QString &tag : tags) {
        for (qsizetype i = 0; i < std::min<qsizetype>(tag.size(), 4); ++i) {
            keys.timed([&] { QTest::keyClick(window, char(tag[i].toLatin1())); });
            const QObject *list = app.window()->findChild<QObject *>(u"tagSuggestions"_s);
            opened += list && list->property("visible").toBool() ? 1 : 0;
            ++typed;
        }
        keys.untimed([&] { QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier); });
        keys.untimed([&] { QTest::keyClick(window, Qt::Key_Backspace); });
    }
    if (opened < typed)
        std::fprintf(stderr, "tag_suggest: the list showed after %d of %d keys\n", opened, typed);
    keys.untimed([&] { QTest::keyClick(window, Qt::Key_Escape); });
    (void)keys.waitFor([&] { return item(app, "tagInput") == nullptr; });
}

} // namespace

void runTagQueryBench(FigureReport &report, AppState &state)
{
    const QStringList tags = someTags(state, 40);
    const CpuClock thread = CpuClock::ofCurrentThread();
    Samples cpu;
    Samples wall;
    for (const QString &tag : tags) {
        // The first keys of a word, where the most tags fit, and a part from its middle.
        for (const QString &typed : { tag.left(1), tag.left(2), tag.left(3), tag.mid(1, 3) }) {
            const double cpuStart = thread.ms();
            wall.add(timeMs([&] { (void)state.suggestTags(typed, { tags.first() }); }));
            cpu.add(thread.ms() - cpuStart);
        }
    }
    report.figure("tag_suggest_query_cpu_median", cpu.median());
    // Its budget is set for libraries up to 100,000 references; above, it is a figure only.
    if (report.n() <= 100'000)
        report.check("tag_suggest_query_cpu_worst", cpu.worst(), 2, "2 ms");
    else
        report.figure("tag_suggest_query_cpu_worst", cpu.worst());
    report.figure("tag_suggest_query_wall_median", wall.median());
    report.figure("tag_suggest_query_wall_worst", wall.worst());
}

void runTagWindowBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe)
{
    AppState &state = app.state();
    // Tags whose letters the keyboard types as they are (the generator's are lower-case words).
    QStringList tags;
    for (const QString &tag : someTags(state, 40)) {
        if (std::all_of(tag.cbegin(), tag.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
            tags.append(tag);
    }
    tags = tags.mid(0, 12);

    FrameTimer keys(app, probe);
    typeTags(app, keys, tags);
    long long statements = keys.report(report, "tag_suggest");

    // On the dashboard, with nothing else narrowing it.
    FrameTimer filter(app, probe);
    for (const QString &tag : tags) {
        filter.timed([&] { state.setTagFilter(tag); });
        filter.timed([&] { state.setTagFilter(QString()); });
    }
    statements += filter.report(report, "tag_filter");

    // Page by page down the dashboard's list and back up, with the keys a user pages with: the
    // list makes the cards that come into view as it goes.
    if (QQuickItem *list = item(app, "dashboardList")) {
        FrameTimer scroll(app, probe);
        scroll.untimed([&] { list->forceActiveFocus(Qt::TabFocusReason); });
        for (const Qt::Key key : { Qt::Key_PageDown, Qt::Key_PageUp }) {
            for (int page = 0; page < 15; ++page)
                scroll.timed([&] { QTest::keyClick(app.window(), key); });
        }
        statements += scroll.report(report, "scroll_page", false);
    }
    report.check("tag_db_statements", double(statements), 0, "0 statements", "statements");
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
