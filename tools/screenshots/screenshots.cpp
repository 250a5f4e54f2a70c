// Renders the app's screens to PNG files for review, headless:
//   nookmark_screenshots [output directory]        (default: ./screenshots)
// Every scene is shot for both libraries (empty, sample) and both themes, as
// <library>-<theme>-<scene>.png. To add a screen, add a line to `scenes` below: a name and a
// JavaScript snippet run in the root window's scope, where `home` is the home screen, `stack`
// the page stack and `appState` the state (e.g. push your page with Navigation.push(...)); a
// scene may also hold a drag over the window (its text/uri-list) while it is shot.
#include "library/app_state.h"
#include "library/link_health.h"
#include "linkhealth/link_checker.h"
#include "linkhealth/link_health_store.h"
#include "models/reference.h"
#include "platform/file_picker.h"
#include "platform/platform.h"
#include "qml_modules.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"
#include "stub_http_server.h"
#include "ui/toast.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Scene
{
    QString name;
    QString script;
    // Run in C++ before the script, given a link that is never answered.
    void (*prepare)(AppState &appState, const QUrl &silentLink) = nullptr;
    // A text/uri-list held over the window while it is shot, for the drop hint.
    QByteArray draggedUris = {};
};

// A check of as many links as the library holds, under way: the first three done at once (they
// are no web links), the others waiting for a server on this machine that never answers. Under
// ids of their own, so that the results of the library's links stay as they are.
void startCheckThatWaits(AppState &appState, const QUrl &silentLink)
{
    QList<LinkChecker::Link> links;
    for (qsizetype i = 0; i < appState.allReferences().size(); ++i)
        links.append({ u"screenshot-%1"_s.arg(i), i < 3 ? u"mailto:talks@example.com"_s : silentLink.toString() });
    if (!links.isEmpty())
        appState.linkHealth()->checker().start(links);
}

const QList<Scene> scenes = {
    { u"dashboard"_s, u"home.homeState.selectTab(0)"_s },
    { u"favourites"_s, u"home.homeState.selectTab(1)"_s },
    { u"settings"_s, u"home.homeState.selectTab(2)"_s },
    { u"search"_s, u"home.homeState._activateSearch(); home.homeState.setSearchText('rhet')"_s },
    { u"quick-paste"_s, u"home.homeState.quickPaste()"_s },
    { u"add"_s, u"home.openAddPage()"_s },
    { u"add-autofilled"_s, u"home.openAddPage('https://en.wikipedia.org/wiki/Public_speaking')"_s },
    { u"add-errors"_s, u"var page = home.openAddPage(); page.editState.save()"_s },
    { u"add-new-category"_s,
        u"var page = home.openAddPage(); page.editState.chooseCategory(page.editState.newCategoryValue)"_s },
    { u"edit"_s,
        u"var refs = appState.filtered; Navigation.push('qrc:/qt/qml/Nookmark/Screens/add_edit/AddEditScreen.qml',"
        u" refs.count > 0 ? { appState: appState, reference: refs.at(0) } : { appState: appState })"_s },
    { u"categories"_s, u"home.openCategoryPage()"_s },
    { u"categories-search"_s, u"home.openCategoryPage().searchField.text = 'o'"_s },
    { u"categories-no-match"_s, u"home.openCategoryPage().searchField.text = 'quantum'"_s },
    { u"categories-colour"_s,
        u"home.openCategoryPage().screenState.pickColor({ name: 'Technology', "
        u"color_hex: '#60A5FA', color: '#60A5FA', count: 1, countText: '1 reference' })"_s },
    { u"categories-new"_s, u"home.openCategoryPage().screenState.addCategory()"_s },
    { u"categories-delete"_s,
        u"home.openCategoryPage().screenState.deleteCategory({ name: 'News', "
        u"color_hex: '#F472B6', color: '#F472B6', count: 2, countText: '2 references' })"_s },
    { u"settings-about"_s,
        u"home.homeState.selectTab(2); var f = home.tabs.children[2].flickable;"
        u" f.contentY = Math.max(0, f.contentHeight - f.height)"_s },
    { u"settings-bookmarks"_s,
        u"home.homeState.selectTab(2); var s = home.tabs.children[2]; var f = s.flickable;"
        u" f.contentY = Math.max(0, Math.min(s.bookmarkTiles.y - 160, f.contentHeight - f.height))"_s },
    { u"settings-bookmarks-duplicates"_s,
        u"home.homeState.selectTab(2); home.tabs.children[2].bookmarkTiles.transferState.importBookmarks()"_s },
    { u"add-duplicate"_s,
        u"var page = home.openAddPage(); page.editState.urlText = 'https://en.wikipedia.org/wiki/Rhetoric'"_s },
    { u"quit-during-import"_s,
        u"closeGuard.importRunning = true; closeGuard.allowClose();"
        u" closeGuard.importRunning = Qt.binding(function() { return home.importRunning })"_s },
    { u"settings-reset"_s, u"home.homeState.selectTab(2); home.tabs.children[2].screenState.confirmReset()"_s },
    { u"settings-backup"_s,
        u"home.homeState.selectTab(2); var s = home.tabs.children[2]; var f = s.flickable;"
        u" f.contentY = Math.max(0, Math.min(s.backupTiles.y - 120, f.contentHeight - f.height))"_s },
    { u"settings-restore-list"_s,
        u"home.homeState.selectTab(2); home.tabs.children[2].backupTiles.tilesState.chooseBackup()"_s },
    // The list answers with its first backup as soon as it opens, so the question shows.
    { u"settings-restore-confirm"_s,
        u"home.homeState.selectTab(2); var tiles = home.tabs.children[2].backupTiles;"
        u" var list = tiles.restoreListDialog; var request = tiles.tilesState.restoreList;"
        u" var choose = function() { request.requested.disconnect(choose);"
        u" Qt.callLater(function() { list.list.currentIndex = 0; list.accept() }) };"
        u" request.requested.connect(choose); tiles.tilesState.chooseBackup()"_s },
    { u"dashboard-expanded"_s,
        u"var list = home.tabs.children[0].list;"
        u" for (var i = 0; i < 2 && i < list.count; ++i) list.itemAtIndex(i).expanded = true"_s },
    { u"dashboard-scrolled"_s, u"var list = home.tabs.children[0].list; list.positionViewAtEnd()"_s },
    { u"dashboard-no-results"_s, u"home.homeState._activateSearch(); home.homeState.setSearchText('quantum')"_s },
    { u"dashboard-filtered-empty"_s, u"appState.setFavouritesOnly(true); appState.setCategory('Places')"_s },
    { u"dashboard-category"_s, u"appState.setCategory('Research'); appState.setSortBy('title')"_s },
    { u"dashboard-sort-menu"_s, u"home.tabs.children[0].list.headerItem.toolbar.sortMenu.open()"_s },
    { u"dashboard-delete"_s,
        u"var list = home.tabs.children[0].list; if (list.count > 0) list.itemAtIndex(0).askDelete()"_s },
    // Typed once the page is shown: it gives the keys to its link field then, which would close the list.
    { u"add-tag-suggestions"_s,
        u"var page = home.openAddPage(); var input = page.tagsField.input;"
        u" var type = function() { input.forceActiveFocus(); input.text = 'k' };"
        u" if (page.StackView.status === StackView.Active) type(); else page.StackView.activated.connect(type)"_s },
    { u"dashboard-tag-filter"_s,
        u"appState.setTagFilter('keynote'); var list = home.tabs.children[0].list;"
        u" if (list.count > 0) list.itemAtIndex(0).expanded = true"_s },
    { u"settings-check-links"_s,
        u"home.homeState.selectTab(2); var s = home.tabs.children[2]; var f = s.flickable;"
        u" f.contentY = Math.max(0, Math.min(s.bookmarkTiles.y - 12, f.contentHeight - f.height))"_s,
        startCheckThatWaits },
    { u"broken-links"_s,
        u"Navigation.push('qrc:/qt/qml/Nookmark/Screens/settings/BrokenLinksScreen.qml', { appState: appState })"_s },
    { u"favourites-expanded"_s,
        u"home.homeState.selectTab(1); var list = home.tabs.children[1].list;"
        u" if (list.count > 0) list.itemAtIndex(0).expanded = true"_s },
    { u"drop-file"_s, u"home.homeState.selectTab(0)"_s, nullptr, "file:///home/me/Reading%20list.csv\r\n" },
};

// Back to the home screen's first tab, nothing open.
const QString resetScript
    = u"while (stack.depth > 1) stack.pop(null, StackView.Immediate);"
      u"home.quickPasteDialog.close(); quitDialog.close();"
      u"home.homeState._clearSearch(); home.homeState.selectTab(0);"
      u"var settings = home.tabs.children[2]; settings.resetDialog.close();"
      u"for (var d of [settings.csvDuplicateDialog, settings.bookmarkTiles.duplicateDialog]) {"
      u" if (d.request.pending) d.request.dismiss(); d.close() }"
      u"var tiles = settings.backupTiles;"
      u"tiles.restoreListDialog.close(); tiles.restoreConfirmDialog.close();"
      // At once, not after the dialogs' closing animation, so that the next scene can ask again.
      u"tiles.tilesState.restoreList.dismiss(); tiles.tilesState.restoreConfirm.dismiss();"
      u"settings.flickable.contentY = 0;"
      u"appState.setCategory('All'); appState.setFavouritesOnly(false); appState.setSortBy('newest');"
      u"appState.setTagFilter('');"
      u"var dashboard = home.tabs.children[0]; dashboard.list.positionViewAtBeginning();"
      u"dashboard.list.headerItem.toolbar.sortMenu.close();"
      u"for (var i = 0; i < dashboard.list.count; ++i) { var card = dashboard.list.itemAtIndex(i);"
      u" if (card) { card.expanded = false; if (card.deleteDialog) card.deleteDialog.close() } }"
      // The keys rest on the page itself: a list holding them would give them to its
      // first card when a scene refilters it.
      u"home.tabs.children[0].focus = false; home.forceActiveFocus();"_s;

// The clipboard holds no address, so quick paste asks for one.
class EmptyClipboard : public Clipboard
{
public:
    std::optional<QString> readText() override { return QString(); }
    void writeText(const QString &) override { }
};

// Every file dialog picks a bookmark file whose links repeat one another and the sample library's.
class BookmarkFilePicker : public FilePicker
{
public:
    explicit BookmarkFilePicker(QString path)
        : m_path(std::move(path))
    {
    }
    QCoro::Task<std::optional<QString>> pickFile(QString) override
    {
        std::optional<QString> path = m_path;
        co_return path;
    }

private:
    QString m_path;
};

QString writeBookmarkFile(const QString &directory)
{
    const QString path = directory + u"/bookmarks.html"_s;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Talks</H3>\n<DL><p>\n"
                   "<DT><A HREF=\"https://en.wikipedia.org/wiki/Rhetoric\">Rhetoric</A>\n"
                   "<DT><A HREF=\"https://example.com/blog/storytelling\">Storytelling</A>\n"
                   "<DT><A HREF=\"https://example.org/new-talk\">A new talk</A>\n"
                   "<DT><A HREF=\"https://example.org/new-talk?utm_source=mail\">A new talk</A>\n"
                   "</DL><p>\n</DL><p>\n");
    }
    return path;
}

QList<Reference> sampleLibrary()
{
    return {
        Reference(0, u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s, u"How to open a keynote"_s,
            u"A ten-minute talk on first lines"_s, u"Video"_s, u"speaking, openings, keynote"_s, true),
        Reference(0, u"https://en.wikipedia.org/wiki/Rhetoric"_s, u"Rhetoric"_s, u"The art of persuasion"_s,
            u"Research"_s, u"history, persuasion"_s, true),
        Reference(0, u"https://maps.google.com/?q=Town+Hall"_s, u"Town hall venue"_s, QString(), u"Places"_s,
            u"venue"_s, false),
        Reference(0, u"https://www.bbc.com/news/articles/example"_s, u"Speech of the year"_s,
            u"Coverage and analysis"_s, u"News"_s, u"analysis"_s, false),
        Reference(0, u"https://example.com/blog/storytelling"_s, u"Storytelling for talks"_s, u"Notes on structure"_s,
            u"General"_s, QString(), false),
        Reference(0, u"https://docs.google.com/document/d/outline"_s,
            u"Talk outline, second draft with a title long "
            u"enough to need a second line on the card"_s,
            u"Shared outline"_s, u"Research"_s, u"draft, outline, keynote, structure, timing"_s, false),
        Reference(0, u"https://photos.app.goo.gl/stage"_s, u"Stage photo"_s, QString(), u"Places"_s, QString(), false),
    };
}

// Lets animations and transitions finish.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run(QQmlContext *context, QObject *window, const QString &script)
{
    QQmlExpression expression(context, window, u"(function() { var home = stack.get(0); "_s + script + u" })()"_s);
    expression.evaluate();
    if (expression.hasError()) {
        std::fprintf(stderr, "%s\n", qPrintable(expression.error().toString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_s);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const QString outputDir = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"screenshots"_s).absolutePath();
    QDir().mkpath(outputDir);

    Platform::setClipboard(std::make_unique<EmptyClipboard>());
    Platform::installDesktopDefaults();
    QTemporaryDir filesDir;
    Platform::setFilePicker(std::make_unique<BookmarkFilePicker>(writeBookmarkFile(filesDir.path())));

    StubHttpServer silentServer;
    StubResponse silent;
    silent.silent = true;
    silentServer.route(u"/wait"_s, silent);

    int failures = 0;
    for (const bool withSamples : { false, true }) {
        // A fresh database in a temporary working directory; nothing of the user's is touched.
        QTemporaryDir workDir;
        QDir::setCurrent(workDir.path());
        DatabaseService::instance().resetForTesting();
        AppState appState;
        QCoro::waitFor(appState.init());
        if (withSamples) {
            QCoro::waitFor(appState.bulkImport(sampleLibrary()));
            // A second backup, of the samples, for the restore list.
            QCoro::waitFor(BackupService::instance().backUp());
            // Results of an earlier link check, so no request leaves the machine for the pictures.
            const QList<Reference> &library = appState.allReferences();
            QCoro::waitFor(LinkHealthStore().save({
                { library.at(3).id(), 404, LinkCheckResult::Failure::None, Timestamp::now() },
                { library.at(4).id(), 0, LinkCheckResult::Failure::NameNotFound, Timestamp::now() },
                { library.at(0).id(), 200, LinkCheckResult::Failure::None, Timestamp::now() },
            }));
            QCoro::waitFor(appState.linkHealth()->load());
        }

        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.setInitialProperties({ { u"appState"_s, QVariant::fromValue(&appState) } });
        engine.load(QUrl(u"qrc:/qt/qml/Nookmark/Main.qml"_s));
        auto *window = engine.rootObjects().isEmpty() ? nullptr
                                                      : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window) {
            std::fprintf(stderr, "Main.qml did not load\n");
            return 1;
        }
        window->resize(1100, 760);
        QQmlContext *context = qmlContext(window);

        for (const bool dark : { true, false }) {
            if (appState.isDarkMode() != dark)
                appState.toggleDarkMode();
            for (const Scene &scene : scenes) {
                appState.linkHealth()->cancel();
                if (!run(context, window, resetScript)) {
                    ++failures;
                    continue;
                }
                // A flow that the reset ended (a question dismissed) says so; that is not this scene's.
                settle(50);
                Toast::instance()->hide();
                if (scene.prepare)
                    scene.prepare(appState, silentServer.url(u"/wait"_s));
                if (!run(context, window, scene.script)) {
                    ++failures;
                    continue;
                }
                // A drag from a file manager, as the desktop delivers it: entering, then moving.
                QMimeData dragged;
                const QPoint dragAt(window->width() / 2, window->height() / 3);
                if (!scene.draggedUris.isEmpty()) {
                    dragged.setData(u"text/uri-list"_s, scene.draggedUris);
                    QDragEnterEvent enter(dragAt, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(window, &enter);
                    QDragMoveEvent move(dragAt, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(window, &move);
                }
                settle(600);
                const auto leave = qScopeGuard([&] {
                    if (scene.draggedUris.isEmpty())
                        return;
                    QDragLeaveEvent left;
                    QCoreApplication::sendEvent(window, &left);
                });
                const QString file = u"%1/%2-%3-%4.png"_s.arg(
                    outputDir, withSamples ? u"sample"_s : u"empty"_s, dark ? u"dark"_s : u"light"_s, scene.name);
                if (!window->grabWindow().save(file)) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                    ++failures;
                    continue;
                }
                std::printf("%s\n", qPrintable(file));
            }
        }
        appState.linkHealth()->cancel();
        run(context, window, resetScript);
        settle(100);
    }
    DatabaseService::instance().resetForTesting();
    return failures == 0 ? 0 : 1;
}
