/*
 * Drives the app's window with key events and with direct state changes, and reports what each
 * costs up to its frame and in database statements. Keyboard wraps the window and the probe:
 * timed() records a sample under a kind, untimed() does the preparation between samples.
 * runKeystrokeBench needs the focus from openSearch() first, then types, pastes and edits,
 * emptying the field after each query so that the next starts from nothing. runViewChangeBench
 * bypasses the keyboard and calls AppState itself, with the same settle, act, settle pattern
 * around the probe's counters.
 */
#include "bench_keystrokes.h"

#include "app_window.h"
#include "database_probe.h"
#include "figure_report.h"
#include "samples.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <cstdio>
#include <map>
#include <string>

namespace {

// timed() adds to both lists together, so they have the same length and cover the same keys.
struct KindSamples
{
    Samples cpu;
    Samples wall;
};

// Keeps references to the window and the probe, which must outlive it, and owns the samples.
// key(), letter() and paste() only send input; they are measured when they run inside the closure
// given to timed().
class Keyboard
{
public:
    Keyboard(AppWindow &app, DatabaseProbe &probe)
        : m_app(app)
        , m_probe(probe)
    {
    }

    // Times one key (or paste) and adds it to its kind.
    void timed(const std::string &kind, const std::function<void()> &keys)
    {
        // Settled before the counters are read, so that database work left over from earlier input
        // is not charged to this key.
        m_probe.settle();
        const long long statements = m_probe.statements();
        const double databaseCpu = m_probe.cpuMs();
        const AppWindow::Cost cost = m_app.untilFrame(keys);
        // Settled again before the counters are compared, so that work the key started but the
        // frame did not wait for is still counted as its own.
        m_probe.settle();
        // A key without a frame leaves no sample at all, neither times nor statements.
        if (!cost.framed) {
            std::fprintf(stderr, "a %s keystroke drew no frame\n", kind.c_str());
            return;
        }
        m_kinds[kind].cpu.add(cost.cpuMs);
        m_kinds[kind].wall.add(cost.wallMs);
        m_statements.add(double(m_probe.statements() - statements));
        m_databaseCpu.add(m_probe.cpuMs() - databaseCpu);
    }

    void untimed(const std::function<void()> &keys)
    {
        (void)m_app.untilFrame(keys);
        m_probe.settle();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_app.window(), Qt::Key(key), modifiers);
    }
    void letter(char c) { QTest::keyClick(m_app.window(), c); }
    // Takes the real route through the clipboard and Ctrl+V, so it replaces a selection if there
    // is one. Inside timed() the clipboard call is part of the measured cost.
    void paste(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        key(Qt::Key_V, Qt::ControlModifier);
    }
    // Selecting and deleting are two separate untimed steps, each awaited before the next, so
    // nothing here enters the figures.
    void clear()
    {
        untimed([this] { key(Qt::Key_A, Qt::ControlModifier); });
        untimed([this] { key(Qt::Key_Backspace); });
    }
    // Read from the app's state rather than the text field: it is the query the library is being
    // filtered by.
    [[nodiscard]] QString searchQuery() const { return m_app.state().searchQuery(); }

    const std::map<std::string, KindSamples> &kinds() const { return m_kinds; }
    const Samples &statements() const { return m_statements; }
    const Samples &databaseCpu() const { return m_databaseCpu; }

private:
    AppWindow &m_app;
    DatabaseProbe &m_probe;
    std::map<std::string, KindSamples> m_kinds;
    Samples m_statements;
    Samples m_databaseCpu;
};

// Ctrl+F, then waits until the search field has the keyboard (it takes it after a frame).
bool openSearch(AppWindow &app, Keyboard &keyboard)
{
    auto *field = app.window()->findChild<QQuickItem *>(QStringLiteral("searchField"));
    keyboard.untimed([&] { keyboard.key(Qt::Key_F, Qt::ControlModifier); });
    QElapsedTimer waited;
    waited.start();
    // The empty action just lets the window run on until focus arrives or 5 seconds have passed. A
    // missing field skips the wait and returns false.
    while (field && !field->hasActiveFocus() && waited.elapsed() < 5000)
        keyboard.untimed([] {});
    return field && field->hasActiveFocus();
}

} // namespace

void runKeystrokeBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe)
{
    Keyboard keyboard(app, probe);
    if (!openSearch(app, keyboard)) {
        std::fprintf(stderr, "the search field did not take the keyboard\n");
        return;
    }
    // Exactly 100,000 still counts as small and gets the full lists; larger libraries get shorter
    // ones.
    const bool large = report.n() > 100'000;

    // Typed letter by letter into the empty field and taken back again: the first letter, each
    // next one, and every backspace down to the empty field (which lists everything again).
    const QStringList typed = large
        ? QStringList { QStringLiteral("energy"), QStringLiteral("python"), QStringLiteral("story") }
        : QStringList { QStringLiteral("history"), QStringLiteral("energy"), QStringLiteral("python"),
              QStringLiteral("story"), QStringLiteral("market"), QStringLiteral("lecture") };
    for (const QString &word : typed) {
        // "history" gives one "first" sample, six "narrowing" and then seven "backspace". Over the
        // six words of the small list that makes 6, 31 and 37 samples. The words are ASCII, so the
        // narrowing to char loses nothing.
        for (qsizetype i = 0; i < word.size(); ++i)
            keyboard.timed(i == 0 ? "first" : "narrowing", [&] { keyboard.letter(char(word[i].unicode())); });
        // One backspace per letter leaves the field empty again, which the next word's "first"
        // sample depends on.
        for (qsizetype i = 0; i < word.size(); ++i)
            keyboard.timed("backspace", [&] { keyboard.key(Qt::Key_Backspace); });
    }

    // A whole query pasted into the empty field: a word, words, part of an address, no match.
    const QStringList pasted = large
        ? QStringList { QStringLiteral("the future of"), QStringLiteral("youtu"), QStringLiteral("zqxv") }
        : QStringList { QStringLiteral("climate"), QStringLiteral("the future of"), QStringLiteral("youtu"),
              QStringLiteral("podcast episode"), QStringLiteral("notes"), QStringLiteral("zqxv") };
    for (const QString &query : pasted) {
        keyboard.timed("paste", [&] { keyboard.paste(query); });
        keyboard.clear();
    }

    // A new query that does not extend the last: the text selected and typed over, a letter put
    // in front or in the middle, a paste over a selection.
    struct Edit
    {
        QString from;
        std::function<void()> prepare;
        std::function<void()> change;
    };
    const auto selectAll = [&] { keyboard.key(Qt::Key_A, Qt::ControlModifier); };
    // The queries become "m", "sgarden", "memory", "climatre" and "t"; none of them begins with
    // the text it replaces. A large library uses only the first three, so the order decides which
    // edits it measures.
    const QList<Edit> edits = {
        { QStringLiteral("history"), selectAll, [&] { keyboard.letter('m'); } },
        { QStringLiteral("garden"), [&] { keyboard.key(Qt::Key_Home); }, [&] { keyboard.letter('s'); } },
        { QStringLiteral("speech"), selectAll, [&] { keyboard.paste(QStringLiteral("memory")); } },
        { QStringLiteral("climate"), [&] { keyboard.key(Qt::Key_Left); }, [&] { keyboard.letter('r'); } },
        { QStringLiteral("design"), selectAll, [&] { keyboard.letter('t'); } },
    };
    for (qsizetype i = 0; i < (large ? 3 : edits.size()); ++i) {
        const Edit &edit = edits[i];
        keyboard.untimed([&] { keyboard.paste(edit.from); });
        keyboard.untimed(edit.prepare);
        // Read after the preparation, so it is the query in force just before the timed change.
        const QString before = keyboard.searchQuery();
        keyboard.timed("non_extension", edit.change);
        // Guards the label of the sample: an edit that merely extended the old query, or left it
        // unchanged, belongs to another kind. It only warns; the sample has already been added.
        if (keyboard.searchQuery().startsWith(before))
            std::fprintf(
                stderr, "'%s' became '%s', an extension\n", qPrintable(before), qPrintable(keyboard.searchQuery()));
        keyboard.clear();
    }

    // The number is what the check compares and the text below is what gets printed; change both
    // together, including the 100,000 boundary.
    const double budget = report.forSize(16, 100);
    const std::string budgetText = report.n() <= 100'000 ? "16 ms" : "100 ms";
    for (const char *kind : { "first", "paste", "narrowing", "backspace", "non_extension" }) {
        const auto found = keyboard.kinds().find(kind);
        // A kind enters the map with its first framed key, so one that never drew a frame is left
        // out of the report.
        if (found == keyboard.kinds().end())
            continue;
        const std::string name = std::string("key_") + kind;
        report.figure(name + "_cpu_median", found->second.cpu.median());
        // Only the worst CPU time is held to the budget; the medians and wall times are reported
        // for information.
        report.check(name + "_cpu_worst", found->second.cpu.worst(), budget, budgetText);
        report.figure(name + "_wall_median", found->second.wall.median());
        report.figure(name + "_wall_worst", found->second.wall.worst());
    }
    // Summed over the timed keys, so a single statement from any one of them breaks the budget of
    // zero.
    report.check("key_db_statements", keyboard.statements().sum(), 0, "0 statements", "statements");
    report.figure("key_db_cpu_median", keyboard.databaseCpu().median());
    report.figure("key_db_cpu_worst", keyboard.databaseCpu().worst());
}

void runViewChangeBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe)
{
    AppState &state = app.state();
    // Taken from a row that exists, so that the category filter below has something to show; the
    // fallback serves an empty library.
    const QString category
        = state.allReferences().isEmpty() ? QStringLiteral("General") : state.allReferences().first().category();
    // Order matters: each entry acts on the state the previous one left. Favourites-only is
    // switched on and off within the chosen category, and the list ends sorted by newest with no
    // filter set.
    const QList<std::function<void()>> changes = {
        [&] { state.setSortBy(QStringLiteral("title")); },
        [&] { state.setSortBy(QStringLiteral("category")); },
        [&] { state.setSortBy(QStringLiteral("oldest")); },
        [&] { state.setSortBy(QStringLiteral("favourite")); },
        [&] { state.setSortBy(QStringLiteral("newest")); },
        [&] { state.setCategory(category); },
        [&] { state.setFavouritesOnly(true); },
        [&] { state.setFavouritesOnly(false); },
        [&] { state.setCategory(QStringLiteral("All")); },
    };
    Samples cpu;
    long long statements = 0;
    for (const auto &change : changes) {
        probe.settle();
        const long long before = probe.statements();
        const AppWindow::Cost cost = app.untilFrame(change);
        probe.settle();
        // Added before the frame is looked at, so a change that drew none still counts its
        // statements, unlike a keystroke.
        statements += probe.statements() - before;
        if (cost.framed)
            cpu.add(cost.cpuMs);
    }
    report.figure("view_change_cpu_median", cpu.median());
    report.figure("view_change_cpu_worst", cpu.worst());
    report.check("view_change_db_statements", double(statements), 0, "0 statements", "statements");
}
