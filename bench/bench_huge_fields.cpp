#include "bench_huge_fields.h"

#include "await_task.h"
#include "bench_library.h"
#include "library/app_state.h"
#include "storage/database_service.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QUrl>
#include <cstdio>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kReferences = 100;
constexpr int kRuns = 3;

struct Start
{
    double init = 0;
    double firstFrame = 0;
    [[nodiscard]] double total() const { return init + firstFrame; }
};

// Words rather than one endless word: a page title or a pasted text wraps like prose.
QString prose(qsizetype characters, int seed)
{
    const QString words = u"Lorem ipsum dolor sit amet %1, consectetur adipiscing elit. "_s.arg(seed);
    return words.repeated(characters / words.size() + 1).left(characters);
}

void fillLibrary(qsizetype fieldCharacters)
{
    DatabaseService::instance().resetForTesting();
    AppState state;
    awaitTask(state.init());
    awaitTask(state.resetToDefaults());
    QList<Reference> library;
    for (int i = 0; i < kReferences; ++i) {
        const QString title = fieldCharacters > 0 ? prose(fieldCharacters, i) : u"Reference %1"_s.arg(i);
        const QString description = fieldCharacters > 0 ? prose(fieldCharacters, -i) : u"Notes on %1"_s.arg(i);
        library.append(
            Reference(0, u"https://example.com/%1"_s.arg(i), title, description, u"General"_s, u"bench"_s, i % 7 == 0));
    }
    awaitTask(state.bulkImport(std::move(library)));
}

// A fresh AppState on the library, then the dashboard up to its first frame with cards.
Start start()
{
    DatabaseService::instance().resetForTesting();
    Start times;
    AppState state;
    times.init = timeMs([&] { awaitTask(state.init()); });
    QQuickView view;
    times.firstFrame = timeMs([&] {
        view.engine()->addImportPath(u"qrc:/qt/qml"_s);
        view.setInitialProperties({ { u"appState"_s, QVariant::fromValue(&state) } });
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(u"qrc:/qt/qml/Nookmark/Screens/dashboard/DashboardScreen.qml"_s));
        view.resize(1100, 760);
        view.show();
        view.grabWindow();
    });
    if (view.status() != QQuickView::Ready)
        std::fprintf(stderr, "DashboardScreen did not load\n");
    return times;
}

Start medianStart()
{
    start(); // warms the QML type cache and the file system cache, untimed
    std::vector<Start> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(start());
    std::sort(runs.begin(), runs.end(), [](const Start &a, const Start &b) { return a.total() < b.total(); });
    return runs[runs.size() / 2];
}

void printStart(const std::string &name, const Start &times)
{
    printFigure(name.c_str(), kReferences, times.total());
    printFigure((name + "_init").c_str(), kReferences, times.init);
    printFigure((name + "_first_frame").c_str(), kReferences, times.firstFrame);
}

} // namespace

void runHugeFieldsBench(int fieldMegabytes, const QString &workDir)
{
    if (QQuickStyle::name().isEmpty())
        QQuickStyle::setStyle(u"Material"_s);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workDir);

    fillLibrary(0);
    const Start shortFields = medianStart();
    fillLibrary(qsizetype(fieldMegabytes) * 1'000'000);
    const Start hugeFields = medianStart();

    const std::string huge = "start_with_huge_fields_" + std::to_string(fieldMegabytes) + "mb";
    printStart("start_with_short_fields", shortFields);
    printStart(huge, hugeFields);
    printFigure((huge + "_ratio").c_str(), kReferences, hugeFields.total() / shortFields.total());
    printFigure((huge + "_first_frame_ratio").c_str(), kReferences, hugeFields.firstFrame / shortFields.firstFrame);

    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(previous);
}
