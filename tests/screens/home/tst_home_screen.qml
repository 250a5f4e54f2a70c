import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens
import Nookmark
import Nookmark.Test

TestCase {
    id: testCase
    name: "HomeScreen"
    width: 1100
    height: 760
    visible: true
    when: windowShown

    // The home screen on the window's page stack, as the root view holds it.
    Component {
        id: shellComponent
        Item {
            id: shell
            required property AppState appState
            readonly property Item home: homeItem
            anchors.fill: parent
            StackView {
                id: stack
                anchors.fill: parent
                initialItem: HomeScreen { id: homeItem; appState: shell.appState }
                Component.onCompleted: Navigation.stack = stack
            }
            SnackbarHost {}
        }
    }
    Component { id: mainComponent; Main {} }
    Component { id: signalSpyComponent; SignalSpy {} }

    property var shell
    property var appState

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(true)
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
        // The root window test opens a window of its own; shortcuts need this one active.
        testCase.Window.window.requestActivate()
        tryVerify(function() { return testCase.Window.window.active })
    }
    function cleanup() {
        while (Navigation.depth > 1)
            Navigation.pop()
        tryVerify(function() { return !Navigation.stack || !Navigation.stack.busy })
    }

    function item(name) {
        var found = findChild(shell.home, name)
        verify(found, "no item " + name)
        return found
    }
    function isShown(name) {
        var found = item(name)
        return found.visible && found.width > 0
    }
    function normalActionsShown() {
        return ["searchButton", "categoriesButton", "pasteButton", "addButton"].map(isShown)
    }
    function startSearch() {
        mouseClick(item("searchButton"))
        tryVerify(function() { return item("searchField").activeFocus }, 1000, "focus moves into the field")
    }

    function test_sameActionsOnEveryTab() {
        for (var tab = 0; tab < 3; ++tab) {
            mouseClick(item("tab" + tab))
            compare(shell.home.homeState.selectedTab, tab)
            compare(shell.home.tabs.currentIndex, tab)
            compare(normalActionsShown(), [true, true, true, true])
            verify(!item("searchField").visible)
            verify(!item("searchBackButton").visible)
            compare(item("fab").visible, tab === 0, "floating add button on tab " + tab)
        }
    }

    function test_tabsStayAlive() {
        var views = shell.home.tabs.children
        compare(views.length, 3)
        verify(findChild(item("tab2"), "outlinedGear") !== null, "an outlined gear while not selected")
        mouseClick(item("tab2"))
        tryVerify(function() { return findChild(item("tab2"), "outlinedGear") === null }, 1000,
                  "the filled gear of the font while selected")
        compare(shell.home.tabs.children[0], views[0])
        verify(!views[0].visible && views[2].visible)
    }

    function test_searchMode() {
        var spy = createTemporaryObject(signalSpyComponent, testCase, { target: appState, signalName: "changed" })
        startSearch()
        compare(normalActionsShown(), [false, false, false, false])
        verify(isShown("searchBackButton"))
        verify(!item("clearSearchButton").visible, "no clear button while the field is empty")

        var typed = ""
        var keys = [Qt.Key_R, Qt.Key_H, Qt.Key_E, Qt.Key_T]
        var texts = ["r", "rh", "rhe", "rhet"]
        for (var i = 0; i < keys.length; ++i) {
            keyClick(keys[i])
            compare(appState.searchQuery, texts[i], "every keystroke reaches the filter untrimmed")
            compare(spy.count, i + 1)
        }
        verify(isShown("clearSearchButton"))
        compare(appState.filtered.count, 1)
        keyClick(Qt.Key_Space)
        compare(appState.searchQuery, "rhet ")
        compare(spy.count, 5)

        for (i = 0; i < 5; ++i)
            keyClick(Qt.Key_Backspace)
        compare(appState.searchQuery, "")
        verify(!item("clearSearchButton").visible)
        verify(shell.home.homeState.searchMode, "emptying the field keeps search mode")
    }

    function test_leavingSearch_data() {
        return [
            { tag: "clear button", action: function() { mouseClick(item("clearSearchButton")) } },
            { tag: "back arrow", action: function() { mouseClick(item("searchBackButton")) } },
            { tag: "Escape", action: function() { keyClick(Qt.Key_Escape) } },
            { tag: "same tab", action: function() { mouseClick(item("tab0")) } },
            { tag: "other tab", action: function() { mouseClick(item("tab1")) } },
        ]
    }
    function test_leavingSearch(data) {
        startSearch()
        keyClick(Qt.Key_W)
        keyClick(Qt.Key_I)
        compare(appState.searchQuery, "wi")
        data.action()
        verify(!shell.home.homeState.searchMode)
        compare(appState.searchQuery, "")
        compare(item("searchField").text, "")
        verify(!item("searchField").activeFocus)
        compare(normalActionsShown(), [true, true, true, true])
        // Search mode starts with an empty field again.
        startSearch()
        compare(item("searchField").text, "")
    }

    function test_tabChangeKeepsOtherFilters() {
        appState.setCategory("Research")
        appState.setFavouritesOnly(true)
        appState.setSortBy("title")
        mouseClick(item("tab1"))
        mouseClick(item("tab0"))
        compare(appState.selectedCategory, "Research")
        verify(appState.favouritesOnly)
        compare(appState.sortBy, "title")
    }

    function test_appBarRaisedWhileTheShownTabScrollsBeneathIt() {
        var bar = item("homeAppBar")
        verify(!bar.scrolledUnder)
        mouseClick(item("tab2"))
        var settings = shell.home.tabs.children[2].flickable
        verify(settings.contentHeight > settings.height, "the settings tab can scroll")
        mouseWheel(settings, settings.width / 2, settings.height / 2, 0, -240)
        tryVerify(function() { return bar.scrolledUnder })
        mouseClick(item("tab0"))
        verify(!bar.scrolledUnder, "the dashboard is at its top")
        mouseClick(item("tab2"))
        verify(bar.scrolledUnder)
        settings.contentY = 0
        verify(!bar.scrolledUnder)
    }

    function test_keyboardGoesToTheShownTab() {
        var dashboard = shell.home.tabs.children[0]
        // At start and back from another page the dashboard takes the keys (e.g. to scroll).
        tryVerify(function() { return dashboard.activeFocus })
        keyClick(Qt.Key_N, Qt.ControlModifier)
        tryCompare(Navigation, "depth", 2)
        tryCompare(Navigation.stack, "busy", false)
        keyClick(Qt.Key_Escape)
        tryCompare(Navigation, "depth", 1)
        tryVerify(function() { return dashboard.activeFocus })
        // A screen reader's press on a tab takes the keys off the view it leaves.
        verify(TestSupport.accessiblePress(item("tab2")))
        verify(item("tab2").activeFocus)
        verify(!dashboard.activeFocus)
    }

    // Leaving a page or search by Escape or by its back arrow gives the keys back to the control
    // that opened it, and Tab goes on from there.
    function test_focusReturnsToTheOpener_data() {
        var rows = []
        var openers = [
            { name: "add page", opener: function() { return item("addButton") }, back: "pageBackButton",
              next: "dashboardList" },
            { name: "floating add button", opener: function() { return item("fab") }, back: "pageBackButton",
              next: "tab0" },
            { name: "category manager", opener: function() { return item("categoriesButton") },
              back: "pageBackButton", next: "pasteButton" },
            { name: "edit page", opener: function() { return shell.home.tabs.children[0].list.itemAtIndex(0) },
              key: Qt.Key_E, modifiers: Qt.ControlModifier, back: "pageBackButton", next: "starButton" },
            { name: "search", opener: function() { return item("searchButton") }, back: "searchBackButton",
              next: "categoriesButton", search: true },
        ]
        for (var i = 0; i < openers.length; ++i) {
            rows.push(Object.assign({ tag: openers[i].name + ", Escape", byEscape: true }, openers[i]))
            rows.push(Object.assign({ tag: openers[i].name + ", back arrow", byEscape: false }, openers[i]))
        }
        return rows
    }
    function test_focusReturnsToTheOpener(data) {
        var window = testCase.Window.window
        var opener = data.opener()
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key !== undefined ? data.key : Qt.Key_Return, data.modifiers || Qt.NoModifier)
        if (data.search) {
            tryVerify(function() { return item("searchField").activeFocus })
        } else {
            tryCompare(Navigation, "depth", 2)
            tryCompare(Navigation.stack, "busy", false)
            verify(!opener.activeFocus, "the page has the keys")
        }

        if (data.byEscape)
            keyClick(Qt.Key_Escape)
        else
            mouseClick(data.search ? item(data.back) : findChild(Navigation.currentPage, data.back))
        if (!data.search) {
            tryCompare(Navigation, "depth", 1)
            tryCompare(Navigation.stack, "busy", false)
        }
        tryVerify(function() { return opener.activeFocus }, 1000, "the keys are on " + window.activeFocusItem)

        keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.objectName, data.next)
    }

    function test_floatingButtonInSearchMode() {
        startSearch()
        verify(item("fab").visible)
        shell.home.homeState.selectTab(1)
        verify(!item("fab").visible)
    }

    function test_addButtonsOpenTheAddPage_data() {
        return [
            { tag: "app bar", action: function() { mouseClick(item("addButton")) } },
            { tag: "floating button", action: function() { mouseClick(item("fab")) } },
            { tag: "Ctrl+N", action: function() { keyClick(Qt.Key_N, Qt.ControlModifier) } },
        ]
    }
    function test_addButtonsOpenTheAddPage(data) {
        data.action()
        compare(Navigation.depth, 2)
        var page = Navigation.currentPage
        compare(page.appState, appState)
        compare(page.initialUrl, undefined)
        compare(page.reference, null)
        Navigation.pop()
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
    }

    function test_categoryPageRefreshesColoursWhenClosed() {
        var spy = createTemporaryObject(signalSpyComponent, testCase, { target: appState, signalName: "changed" })
        mouseClick(item("categoriesButton"))
        compare(Navigation.depth, 2)
        verify(Navigation.currentPage instanceof CategoryScreen)
        compare(spy.count, 0)
        tryVerify(function() { return !Navigation.stack.busy })
        // The page's own back arrow, with nothing changed there.
        mouseClick(findChild(Navigation.currentPage, "pageBackButton"))
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
        tryVerify(function() { return spy.count === 1 }, 3000, "colours reloaded once the page is gone")
    }

    // A delete in the manager moves references to "General" behind AppState's back; once the page
    // is closed the cards and the statistics show the move.
    function test_categoryDeleteReachesTheLibraryWhenClosed() {
        compare(appState.catCount, 3)
        mouseClick(item("categoriesButton"))
        var page = Navigation.currentPage
        tryCompare(page.screenState, "loading", false)
        var entry = page.screenState.entries.filter(function(e) { return e.name === "Research" })[0]
        page.screenState.deleteCategory(entry)
        tryCompare(page.deleteDialog, "opened", true)
        mouseClick(page.deleteDialog.acceptButton)
        tryCompare(Toast, "text", "\"Research\" deleted")
        compare(appState.catCount, 3, "the library is not reloaded while the page is open")
        tryCompare(page.deleteDialog, "visible", false)
        tryVerify(function() { return !Navigation.stack.busy })

        mouseClick(findChild(page, "pageBackButton"))
        tryCompare(Navigation, "depth", 1)
        tryCompare(appState, "catCount", 2)
        var categories = []
        for (var row = 0; row < appState.filtered.count; ++row)
            categories.push(appState.filtered.at(row).category)
        compare(categories.sort(), ["General", "General", "Video"])
    }

    function test_shortcuts() {
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(shell.home.homeState.searchMode)
        tryVerify(function() { return item("searchField").activeFocus })
        keyClick(Qt.Key_Escape)
        verify(!shell.home.homeState.searchMode)
        TestSupport.setClipboardText("https://example.org/x")
        keyClick(Qt.Key_V, Qt.ControlModifier | Qt.ShiftModifier)
        compare(Navigation.depth, 2)
        compare(Navigation.currentPage.initialUrl, "https://example.org/x")
        // Shortcuts of the home screen rest while another page is shown.
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(!shell.home.homeState.searchMode)
    }

    function test_accessibleActions() {
        compare(TestSupport.accessibleName(item("searchButton")), "Search")
        compare(TestSupport.accessibleName(item("categoriesButton")), "Manage Categories")
        compare(TestSupport.accessibleName(item("pasteButton")), "Paste")
        compare(TestSupport.accessibleName(item("addButton")), "Add Reference")
        compare(TestSupport.accessibleName(item("tab1")), "Favourites")
        verify(TestSupport.accessiblePress(item("tab2")))
        compare(shell.home.homeState.selectedTab, 2)
        verify(TestSupport.accessiblePress(item("searchButton")))
        verify(shell.home.homeState.searchMode)
    }

    function test_rootWindowFollowsTheThemeFlag() {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        compare(window.title, "Nookmark")
        verify(Theme.dark, "starts dark")
        verify(Qt.colorEqual(Theme.scaffold, "#0F1117"))
        compare(Theme.animationDuration, 200)

        appState.toggleDarkMode()
        verify(!Theme.dark)
        verify(Theme.animating, "the change is animated")
        verify(!Qt.colorEqual(Theme.scaffold, "#FCF8FF"), "not there at once")
        tryVerify(function() { return !Theme.animating }, 2000)
        verify(Qt.colorEqual(Theme.scaffold, "#FCF8FF"))
        verify(Qt.colorEqual(window.color, "#FCF8FF"))

        // A search keystroke notifies; theme and page stay.
        var home = window.stack.currentItem
        appState.setSearch("x")
        compare(window.stack.currentItem, home)
        verify(!Theme.dark)

        appState.toggleDarkMode()
        verify(Theme.dark)
        tryVerify(function() { return !Theme.animating }, 2000)
        verify(Qt.colorEqual(Theme.scaffold, "#0F1117"))
        verify(Qt.colorEqual(Theme.surface, "#1A1D27"))
    }
    // A link dragged onto the window opens the add page with it; a drop without one asks for the
    // link as quick paste does. While a drag hovers, the window shows where to drop.
    function test_dropOnTheWindow_data() {
        return [
            { tag: "link from a browser", mime: { "text/uri-list": "https://a.example/x?y=1\r\n", "text/plain": "https://a.example/x?y=1" },
              url: "https://a.example/x?y=1" },
            { tag: "link as text", mime: { "text/plain": "  https://b.example/  " }, url: "https://b.example/" },
            { tag: "no link", mime: { "text/plain": "just some words" }, url: null },
        ]
    }
    function test_dragLeavingHidesTheHint() {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        waitForRendering(window.contentItem)
        var hint = findChild(window.linkDrop, "dropHint")
        TestSupport.startDrag(window, 300, 300, { "text/plain": "https://a.example" })
        verify(hint.visible)
        compare(findChild(hint, "dropHintText").text, "Drop a link to add it")
        TestSupport.leaveDrag(window)
        verify(!hint.visible)
        compare(Navigation.depth, 1)
    }
    function test_dropOnTheWindow(data) {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        waitForRendering(window.contentItem)
        var home = window.stack.currentItem
        var hint = findChild(window.linkDrop, "dropHint")
        verify(!hint.visible)
        TestSupport.startDrag(window, 300, 300, data.mime)
        verify(hint.visible, "the window shows where to drop")
        verify(TestSupport.dropDrag(window))
        verify(!hint.visible)
        if (data.url !== null) {
            tryCompare(Navigation, "depth", 2)
            compare(Navigation.currentPage.initialUrl, data.url)
        } else {
            tryCompare(home.quickPasteDialog, "opened", true)
            compare(Navigation.depth, 1)
            home.quickPasteDialog.reject()
        }
    }

    // A CSV or bookmark file dragged onto the window, from whichever tab, runs the settings tab's
    // import of it without the file dialog: the same question about links already in the library,
    // the same progress and message. Another file imports nothing and says so.
    function test_droppedFileIsImported_data() {
        return [
            { tag: "csv", name: "drop.csv", hint: "Drop to import from CSV",
              content: "URL,Title\r\nhttps://example.com/article,Again\r\nhttps://new.example/csv,From CSV\r\n",
              dialog: function(settings) { return settings.csvDuplicateDialog }, tile: "importTile",
              message: "Imported 1 references\nLeft out: 1 already in your library", added: "From CSV" },
            { tag: "bookmarks", name: "Bookmarks.HTM", hint: "Drop to import bookmarks",
              content: "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                  + "<DT><A HREF=\"https://example.com/article\">Again</A>\n"
                  + "<DT><A HREF=\"https://new.example/html\">From HTML</A>\n</DL><p>\n",
              dialog: function(settings) { return settings.bookmarkTiles.duplicateDialog }, tile: "importBookmarksTile",
              message: "Imported 1 bookmarks\nLeft out: 1 already in your library", added: "From HTML" },
        ]
    }
    function test_droppedFileIsImported(data) {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        waitForRendering(window.contentItem)
        var home = window.stack.currentItem
        var settings = home.tabs.children[2]
        var dialog = data.dialog(settings)
        var fileUrl = "file://" + TestSupport.writeDocument(data.name, data.content)
        compare(home.homeState.selectedTab, 0)

        TestSupport.startDrag(window, 300, 300, { "text/uri-list": fileUrl + "\r\n" })
        var hint = findChild(window.linkDrop, "dropHint")
        verify(hint.visible)
        compare(findChild(hint, "dropHintText").text, data.hint)
        verify(TestSupport.dropDrag(window))
        verify(!hint.visible)

        tryCompare(dialog, "opened", true, 10000)
        compare(home.tabs.currentIndex, 2, "the import shows where it runs")
        compare(findChild(dialog.contentItem, "duplicateMessage").text, "1 of 2 are already in your library")
        verify(findChild(findChild(settings, data.tile), "busyIndicator").visible, "progress while asking")
        mouseClick(dialog.skipButton)
        tryCompare(Toast, "text", data.message, 10000)
        compare(Toast.actionText, "Undo")
        compare(appState.totalCount, 4)
        appState.setSearch(data.added)
        compare(appState.filtered.count, 1)
        appState.setSearch("")
        compare(TestSupport.pickedExtensions().length, 0, "no file dialog")
        compare(Navigation.depth, 1)
    }
    // Dropped while another page is open, the file is still imported: the question shows over that
    // page, which stays open with whatever it holds.
    function test_droppedFileOverAnotherPage() {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        waitForRendering(window.contentItem)
        var home = window.stack.currentItem
        var page = home.openAddPage("https://typed.example/")
        tryVerify(function() { return Navigation.depth === 2 && !window.stack.busy })
        var dialog = home.tabs.children[2].csvDuplicateDialog
        var fileUrl = "file://" + TestSupport.writeDocument("over.csv",
            "URL,Title\r\nhttps://example.com/article,Again\r\nhttps://new.example/csv,From CSV\r\n")
        TestSupport.startDrag(window, 300, 300, { "text/uri-list": fileUrl + "\r\n" })
        verify(TestSupport.dropDrag(window))
        tryCompare(dialog, "opened", true, 10000)
        mouseClick(dialog.skipButton)
        tryCompare(Toast, "text", "Imported 1 references\nLeft out: 1 already in your library", 10000)
        compare(appState.totalCount, 4)
        compare(Navigation.currentPage, page)
        compare(page.editState.urlText, "https://typed.example/")
    }
    function test_droppedFileOfAnotherKind() {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        waitForRendering(window.contentItem)
        var fileUrl = "file://" + TestSupport.writeDocument("notes.txt", "https://new.example/in-a-note")
        TestSupport.startDrag(window, 300, 300, { "text/uri-list": fileUrl + "\r\n" })
        compare(findChild(window.linkDrop, "dropHintText").text, "Only CSV and bookmark (HTML) files can be imported")
        verify(TestSupport.dropDrag(window))
        tryCompare(Toast, "text", "Nothing imported: only CSV and bookmark (HTML) files can be imported")
        TestSupport.settle(appState)
        compare(appState.totalCount, 3)
        compare(Navigation.depth, 1)
        compare(window.stack.currentItem.homeState.selectedTab, 0)
    }

    // Closing the window while an import runs asks first; only "Quit" closes it.
    function test_closingWhileAnImportRunsAsksFirst() {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        waitForRendering(window.contentItem)
        var settings = window.stack.currentItem.tabs.children[2]
        TestSupport.setPickedFile(TestSupport.writeDocument("in.csv", "URL,Title\r\nhttps://example.com/new,New"))
        TestSupport.holdDatabase()
        settings.screenState.importCsv()
        tryVerify(function() { return window.stack.currentItem.importRunning })

        var dialog = window.quitDialog
        window.close()
        tryCompare(dialog, "opened", true)
        verify(window.visible)
        compare(dialog.title, "Import in progress")
        verify(TestSupport.accessibleTreeHas(dialog.contentItem, "An import is still running. Quit anyway?"))
        compare(dialog.cancelButton.text, "Cancel")
        compare(dialog.acceptButton.text, "Quit")
        mouseClick(dialog.cancelButton)
        tryCompare(dialog, "visible", false)
        verify(window.visible, "Cancel keeps the window")
        verify(settings.screenState.importing, "and the import")

        window.close()
        tryCompare(dialog, "opened", true)
        mouseClick(dialog.acceptButton)
        tryCompare(window, "visible", false)
        TestSupport.releaseDatabase()
        tryCompare(settings.screenState, "importing", false)
    }

    function test_closingWithoutAnImportDoesNotAsk() {
        var window = createTemporaryObject(mainComponent, testCase, { appState: appState })
        waitForRendering(window.contentItem)
        window.close()
        compare(window.visible, false)
        verify(!window.quitDialog.visible)
    }
}
