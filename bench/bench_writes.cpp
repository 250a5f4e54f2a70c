/*
 * Times one small write at a time against the running app and reports each kind beside its budget.
 * runWriteBench hands timeWrite two callables per write: one that starts it through AppState, and
 * one that looks in the filtered model for its effect. timeWrite listens to AppState::changed
 * while the write runs and stops the clocks at the first notification for which the second
 * callable holds. The two rely on a shared order: settle the probe, connect, read the start
 * clocks, write, disconnect. A write that never shows is reported on stderr and leaves no sample.
 */
#include "bench_writes.h"

#include "app_window.h"
#include "await_task.h"
#include "cpu_clock.h"
#include "database_probe.h"
#include "figure_report.h"
#include "library/reference_list_model.h"
#include "samples.h"

#include <QAbstractItemModel>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// One entry in each per write that was shown, in milliseconds, so both hold the same number of
// samples.
struct WriteSamples
{
    Samples wall;
    Samples cpu;
};

// The reference in a row of a list model; an empty one for -1.
Reference referenceAt(const QAbstractItemModel &model, int row)
{
    return row < 0 ? Reference()
                   : model.data(model.index(row, 0), ReferenceListModel::ReferenceRole).value<Reference>();
}

// The row of the filtered model that holds `id`, or -1.
int rowOf(const QAbstractItemModel &model, const QString &id)
{
    // A linear scan, since the row may move with each write. A reference hidden by the model's
    // filter gives -1 just like a deleted one.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (referenceAt(model, row).id() == id)
            return row;
    }
    return -1;
}

// From the call to the first notification after which `shows` holds.
void timeWrite(AppWindow &app, DatabaseProbe &probe, WriteSamples &samples, const std::function<QCoro::Task<>()> &write,
    const std::function<bool()> &shows)
{
    // Work left over from the previous write would otherwise run on the clocks of this one.
    probe.settle();
    AppState &state = app.state();
    const CpuClock gui = CpuClock::ofCurrentThread();
    bool seen = false;
    double wallAt = 0;
    double cpuAt = 0;
    const QMetaObject::Connection notified = QObject::connect(&state, &AppState::changed, &state, [&] {
        if (seen)
            return;
        // Both clocks are read before shows(), because its scan of the model would otherwise count
        // as part of the write being shown.
        const double wall = CpuClock::wallMs();
        const double cpu = gui.ms() + probe.cpuMs();
        if (shows()) {
            seen = true;
            wallAt = wall;
            cpuAt = cpu;
        }
    });
    // Read after connecting, so that a notification sent during the very call to write() is still
    // caught.
    const double wallStart = CpuClock::wallMs();
    const double cpuStart = gui.ms() + probe.cpuMs();
    try {
        awaitTask(write());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "a write failed: %s\n", error.what());
    }
    // The handler refers to locals of this function while the state lives on, so it must be cut
    // before returning. Only notifications that come before this point count.
    QObject::disconnect(notified);
    probe.settle();
    // Without a matching notification the end readings are still 0 and would give large negative
    // samples.
    if (!seen) {
        std::fprintf(stderr, "a write was never shown by the model\n");
        return;
    }
    samples.wall.add(wallAt - wallStart);
    samples.cpu.add(cpuAt - cpuStart);
}

} // namespace

void runWriteBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe)
{
    AppState &state = app.state();
    const QAbstractItemModel &model = *state.filteredModel();
    if (state.allReferences().isEmpty()) {
        std::fprintf(stderr, "write_one: the library is empty, nothing to write to\n");
        return;
    }
    const int runs = report.n() > 100'000 ? 3 : 5;
    // References spread over the library, a different one for every write.
    int pick = 0;
    // The step spreads the picks: with 100,000 references the first three are rows 7919, 15838 and
    // 23757, and the thirteenth wraps round to 2947. The product is taken in 64 bits before the
    // remainder. It returns a copy, so callers keep the values from before their write.
    const auto next = [&] {
        const QList<Reference> &all = state.allReferences();
        return all.at(int((qint64(++pick) * 7919) % all.size()));
    };

    WriteSamples star;
    WriteSamples edit;
    WriteSamples add;
    WriteSamples remove;
    for (int run = 0; run < runs; ++run) {
        const Reference starred = next();
        timeWrite(
            app, probe, star, [&] { return state.toggleFavourite(starred); },
            [&] { return referenceAt(model, rowOf(model, starred.id())).isFavourite() != starred.isFavourite(); });

        const Reference old = next();
        // Comparing with the exact new title tells this edit from the old state of the row.
        const QString title = old.title() + QStringLiteral(" (revised)");
        timeWrite(
            app, probe, edit,
            [&] {
                // Everything but the title is carried over, and the id in particular, since the
                // check finds the row by it.
                return state.updateReference(Reference(old.sl(), old.url(), title, old.description(), old.category(),
                    old.tags(), old.isFavourite(), old.id(), old.createdAt()));
            },
            [&] { return referenceAt(model, rowOf(model, old.id())).title() == title; });

        const Reference added(0, QStringLiteral("https://example.org/notes/bench-%1").arg(run),
            QStringLiteral("Notes on writing one reference %1").arg(run), QStringLiteral("Added by the bench."),
            QStringLiteral("General"), QStringLiteral("bench, notes"), false);
        timeWrite(
            app, probe, add, [&] { return state.addReference(added); }, [&] { return rowOf(model, added.id()) >= 0; });

        // The id is all the check needs once the row has gone.
        const QString gone = next().id();
        timeWrite(
            app, probe, remove, [&] { return ignoringResult(state.deleteReference(gone)); },
            [&] { return rowOf(model, gone) < 0; });
    }

    const double budget = report.forSize(16, 50);
    // This size limit must match the one in forSize, or the printed text would name another budget
    // than the one applied.
    const std::string budgetText = report.n() <= 100'000 ? "16 ms" : "50 ms";
    for (const auto &[kind, samples] : { std::pair<const char *, const WriteSamples &> { "star", star },
             { "edit", edit }, { "add", add }, { "delete", remove } }) {
        const std::string name = std::string("write_one_") + kind;
        report.figure(name + "_cpu_median", samples.cpu.median());
        report.check(name + "_cpu_worst", samples.cpu.worst(), budget, budgetText);
        report.figure(name + "_wall_median", samples.wall.median());
        report.figure(name + "_wall_worst", samples.wall.worst());
    }
}
