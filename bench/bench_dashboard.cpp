#include "bench_dashboard.h"

#include "await_task.h"
#include "bench_library.h"
#include "library/app_state.h"
#include "storage/database_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Lets queued work (the category bar's count queries) come back, untimed.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// From setSearch to the next frame of the dashboard, per keystroke of a few words as typed.
void measureFilterFrames(int n, AppState &state, QQuickView &view)
{
    view.resize(1100, 760);
    view.show();
    view.grabWindow();
    settle(200);

    std::vector<double> frames;
    for (const char *word : { "learn", "memor", "xq", "story", "ai" }) {
        const QString query = QString::fromLatin1(word);
        for (qsizetype length = 0; length <= query.size(); ++length) {
            frames.push_back(timeMs([&] {
                state.setSearch(query.left(length));
                view.grabWindow();
            }));
            settle(30);
        }
    }
    std::sort(frames.begin(), frames.end());
    printFigure("dashboard_filter_frame", n, frames[frames.size() / 2]);
}

} // namespace

void runDashboardBench(int n, const QString &workDir)
{
    if (QQuickStyle::name().isEmpty())
        QQuickStyle::setStyle(u"Material"_s);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workDir);
    DatabaseService::instance().resetForTesting();
    {
        AppState state;
        awaitTask(state.init());
        if (state.totalCount() != n) {
            awaitTask(state.resetToDefaults());
            awaitTask(state.bulkImport(makeSyntheticLibrary(n)));
        }
        QQuickView view;
        view.engine()->addImportPath(u"qrc:/qt/qml"_s);
        view.setInitialProperties({ { u"appState"_s, QVariant::fromValue(&state) } });
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(u"qrc:/qt/qml/Nookmark/Screens/dashboard/DashboardScreen.qml"_s));
        if (view.status() == QQuickView::Ready)
            measureFilterFrames(n, state, view);
        else
            std::fprintf(stderr, "DashboardScreen did not load\n");
    }
    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(previous);
}
