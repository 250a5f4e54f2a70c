import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "Dashboard"
    width: 900
    height: 700
    visible: true
    when: windowShown

    Component {
        id: shellComponent
        Item {
            id: shell
            required property AppState appState
            readonly property Item dashboard: dashboardView
            anchors.fill: parent
            StackView {
                id: stack
                anchors.fill: parent
                initialItem: DashboardScreen { id: dashboardView; appState: shell.appState }
                Component.onCompleted: Navigation.stack = stack
            }
        }
    }

    // Categories of mixed case, favourites and a YouTube link; "Zeta" has a single reference.
    readonly property var library: [
        { url: "https://www.youtube.com/watch?v=a1", title: "Keynote", category: "Books", isFavourite: true,
          createdAt: "2024-01-01T10:00:00.000" },
        { url: "https://example.com/b", title: "apple notes", category: "alpha", tags: "fruit",
          createdAt: "2024-01-02T10:00:00.000" },
        { url: "https://example.com/c", title: "Zebra facts", category: "Books",
          createdAt: "2024-01-03T10:00:00.000" },
        { url: "https://example.com/d", title: "Mid", category: "Zeta", isFavourite: true,
          createdAt: "2024-01-04T10:00:00.000" },
    ]

    property var appState
    property var shell

    function makeShell(rows) {
        TestSupport.reset()
        appState = TestSupport.freshAppState(false)
        if (rows.length > 0)
            TestSupport.addReferences(appState, rows)
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
        return shell
    }
    function cleanup() {
        while (Navigation.depth > 1)
            Navigation.pop()
        // Let the pop transition end before the test tears the stack down.
        if (Navigation.stack)
            tryCompare(Navigation.stack, "busy", false)
        Toast.hide()
    }
    function item(name) {
        var found = findChild(shell.dashboard, name)
        verify(found, "no item " + name)
        return found
    }
    function barState() { return item("categoryBar").barState }
    function statValues() {
        return ["statTotal", "statCategories", "statFavourites", "statYouTube"].map(function(name) {
            return item(name).value
        })
    }
    function chipNames() {
        var bar = item("categoryBar")
        var names = []
        for (var i = 0; i < bar.count; ++i)
            names.push(bar.itemAtIndex(i).name)
        return names
    }
    function chip(name) { return item("chip_" + name) }
    function cardTitles() {
        var list = shell.dashboard.list
        // Cards of rows that left the list go when the list next lays itself out.
        waitForItemPolished(list)
        var titles = []
        for (var i = 0; i < list.count; ++i)
            titles.push(list.itemAtIndex(i).title)
        return titles
    }

    function test_statisticsAndItemCount() {
        makeShell(library)
        compare(statValues(), ["4", "3", "2", "1"])
        compare(["statTotal", "statCategories", "statFavourites", "statYouTube"].map(function(n) {
            return findChild(item(n), "statLabel").text }), ["Total", "Categories", "Favourites", "YouTube"])
        compare(item("itemCount").text, "4 items")

        mouseClick(chip("Zeta"))
        compare(appState.selectedCategory, "Zeta")
        compare(item("itemCount").text, "1 items", "the same form for one")
        compare(statValues(), ["4", "3", "2", "1"], "statistics ignore the filters")

        mouseClick(chip("All"))
        mouseClick(item("favouritesChip"))
        verify(appState.favouritesOnly)
        compare(item("favouritesChipStar").name, "star")
        compare(item("itemCount").text, "2 items")
        mouseClick(item("favouritesChip"))
        verify(!appState.favouritesOnly)
        compare(item("favouritesChipStar").name, "star_outline")

        appState.setSearch("zzz")
        compare(item("itemCount").text, "0 items")
        compare(statValues(), ["4", "3", "2", "1"])
    }

    function test_contentPrecedence() {
        makeShell(library)
        var list = shell.dashboard.list
        compare(shell.dashboard.content, "cards")
        compare(list.count, 4)
        verify(!item("contentPlaceholder").visible)
        compare(list.footerItem.height, 80)

        // While loading only the content area changes.
        TestSupport.startInit(appState)
        compare(shell.dashboard.content, "loading")
        verify(item("loadingIndicator").visible)
        verify(!item("emptyState").visible)
        compare(list.count, 0)
        verify(item("statistics").visible)
        verify(item("toolbar").visible)
        verify(item("categoryBar").visible)
        tryCompare(shell.dashboard, "content", "cards")
        compare(list.count, 4)

        // A search without matches: its own message and no add button.
        appState.setSearch("no \"such\" thing")
        compare(shell.dashboard.content, "empty")
        verify(item("emptyState").visible)
        verify(!item("loadingIndicator").visible)
        compare(item("emptyMessage").text, "No results for \"no \"such\" thing\"")
        verify(!item("addFirstButton").visible)

        // Filters that exclude everything without a search: the first-reference state.
        appState.setSearch("")
        appState.setCategory("Zeta")
        mouseClick(item("favouritesChip"))
        appState.setCategory("alpha")
        compare(appState.totalCount, 4)
        compare(shell.dashboard.content, "empty")
        compare(item("emptyMessage").text, "No references yet\nTap + to add your first one")
        verify(item("addFirstButton").visible)
        mouseClick(item("addFirstButton"))
        compare(Navigation.depth, 2)
        compare(Navigation.currentPage.appState, appState)
        verify(!Navigation.currentPage.reference, "add mode")
    }

    // A card only asks for an edit; the dashboard opens the edit page for that card's reference.
    function test_aCardsEditOpensTheEditPage() {
        makeShell(library)
        var list = shell.dashboard.list
        var card = list.itemAtIndex(1)
        compare(card.title, "Zebra facts")
        mousePress(findChild(card, "cardHeader"), 200, 10)
        tryCompare(Navigation, "depth", 2, 3000)
        mouseRelease(findChild(card, "cardHeader"), 200, 10)
        var page = Navigation.currentPage
        compare(page.appState, appState)
        compare(page.reference.id, appState.filtered.at(1).id)
        compare(page.reference.title, "Zebra facts")
    }

    function test_emptyLibrary() {
        makeShell([])
        compare(statValues(), ["0", "0", "0", "0"])
        compare(item("itemCount").text, "0 items")
        compare(chipNames(), ["All"])
        compare(item("emptyMessage").text, "No references yet\nTap + to add your first one")
        // The column scrolls even though it is shorter than the view.
        compare(shell.dashboard.list.flickableDirection, Flickable.VerticalFlick)
        verify(shell.dashboard.list.interactive)
    }

    function test_sortMenu() {
        makeShell(library)
        compare(cardTitles(), ["Mid", "Zebra facts", "apple notes", "Keynote"])
        mouseClick(item("sortChip"))
        var menu = item("toolbar").sortMenu
        tryCompare(menu, "opened", true)
        var keys = []
        var texts = []
        for (var i = 0; i < menu.count; ++i) {
            keys.push(menu.itemAt(i).key)
            texts.push(menu.itemAt(i).text)
        }
        compare(texts, ["Newest first", "Oldest first", "By title A–Z", "By category", "Favourites first"])
        compare(keys, ["newest", "oldest", "title", "category", "favourite"])
        verify(menu.itemAt(0).current)
        compare(menu.currentIndex, 0, "opens on the current order")
        verify(menu.itemAt(0).indicator.visible)
        verify(!menu.itemAt(2).indicator.visible)

        mouseClick(menu.itemAt(2))
        tryCompare(menu, "visible", false)
        compare(appState.sortBy, "title")
        compare(cardTitles(), ["apple notes", "Keynote", "Mid", "Zebra facts"])

        mouseClick(item("sortChip"))
        tryCompare(menu, "opened", true)
        verify(menu.itemAt(2).current)
        verify(!menu.itemAt(0).current)
        compare(menu.currentIndex, 2)
        // Dismissing changes nothing.
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
        compare(appState.sortBy, "title")

        // Choosing the current entry again keeps the same order.
        mouseClick(item("sortChip"))
        tryCompare(menu, "opened", true)
        mouseClick(menu.itemAt(2))
        compare(appState.sortBy, "title")
        compare(cardTitles(), ["apple notes", "Keynote", "Mid", "Zebra facts"])

        mouseClick(item("sortChip"))
        tryCompare(menu, "opened", true)
        verify(TestSupport.accessiblePress(menu.itemAt(3)))
        compare(appState.sortBy, "category")
        compare(cardTitles().slice(2), ["Mid", "apple notes"], "upper case before lower case")
    }

    function test_categoryChips() {
        makeShell(library)
        // "AI" and the other seeded categories have no references and so no chip.
        compare(chipNames(), ["All", "Books", "Zeta", "alpha"])
        compare(findChild(chip("All"), "chipCount").visible, false)
        compare(findChild(chip("Books"), "chipCount").text, "2")
        compare(findChild(chip("alpha"), "chipCount").text, "1")
        verify(chip("All").selected)
        verify(Qt.colorEqual(chip("Books").chipColor, "#86EFAC"))
        verify(Qt.colorEqual(chip("Zeta").chipColor, "#9CA3AF"), "no colour of its own: the default")

        mouseClick(chip("Books"))
        compare(appState.selectedCategory, "Books")
        verify(chip("Books").selected)
        verify(!chip("All").selected)
        // Tapping the selected chip again keeps the filter.
        mouseClick(chip("Books"))
        compare(appState.selectedCategory, "Books")
        compare(cardTitles(), ["Zebra facts", "Keynote"])

        verify(TestSupport.accessiblePress(chip("All")))
        compare(appState.selectedCategory, "All")
        compare(TestSupport.accessibleName(chip("Books")), "Books, 2")
    }

    function test_selectedChipLosesItsLastReference() {
        makeShell(library)
        mouseClick(chip("Zeta"))
        var list = shell.dashboard.list
        compare(list.count, 1)
        // The cards that left are taken away with the next frame, which the user sees before a click.
        waitForRendering(list)
        var card = list.itemAtIndex(0)
        mouseClick(findChild(card, "cardHeader"), 200, 10)
        mouseClick(findChild(card, "deleteButton"))
        tryCompare(card.deleteDialog, "opened", true)
        mouseClick(card.deleteDialog.acceptButton)
        tryCompare(appState, "totalCount", 3)
        tryCompare(barState(), "names", ["Books", "alpha"])
        compare(chipNames(), ["All", "Books", "alpha"])
        compare(appState.selectedCategory, "Zeta")
        for (var i = 0; i < 3; ++i)
            verify(!item("categoryBar").itemAtIndex(i).selected, "no chip is highlighted")
        compare(item("emptyMessage").text, "No references yet\nTap + to add your first one")
    }

    function test_countsFollowTheLibrary() {
        makeShell(library)
        TestSupport.addReferences(appState, [{ url: "https://example.com/e", title: "New", category: "alpha" }])
        tryCompare(findChild(chip("alpha"), "chipCount"), "text", "2")
        appState.setSortBy("oldest")
        compare(findChild(chip("alpha"), "chipCount").text, "2")
    }

    // Starring a card far down the list changes that card alone: the view stays where it was and
    // keeps the cards it made, with their state.
    function test_aWriteKeepsTheViewInPlace() {
        var rows = []
        for (var i = 0; i < 40; ++i)
            rows.push({ url: "https://example.com/" + i, title: "Card " + i, category: "Books",
                        createdAt: "2024-02-01T10:00:" + (i < 10 ? "0" + i : i) + ".000" })
        makeShell(rows)
        var list = shell.dashboard.list
        list.positionViewAtIndex(20, ListView.Beginning)
        waitForRendering(list)
        var top = list.contentY
        var card = list.itemAtIndex(21)
        var next = list.itemAtIndex(22)
        compare(card.title, "Card 18")
        mouseClick(findChild(next, "cardHeader"), 200, 10)
        verify(next.expanded)

        mouseClick(findChild(card, "starButton"))
        tryCompare(card, "isFavourite", true)
        compare(appState.favCount, 1)
        compare(list.contentY, top)
        verify(list.itemAtIndex(21) === card, "the starred card is the same card")
        verify(list.itemAtIndex(22) === next, "its neighbour is the same card")
        verify(next.expanded, "and stays expanded")
    }

    // A search shows its rows in the cards already made: a card that keeps its reference keeps its
    // state, a card that now shows another reference starts collapsed.
    function test_aSearchReusesTheCards() {
        makeShell(library)
        var list = shell.dashboard.list
        var first = list.itemAtIndex(0)
        var second = list.itemAtIndex(1)
        compare(cardTitles(), ["Mid", "Zebra facts", "apple notes", "Keynote"])
        mouseClick(findChild(first, "cardHeader"), 200, 10)
        mouseClick(findChild(second, "cardHeader"), 200, 10)
        verify(first.expanded && second.expanded)

        appState.setSearch("i") // "Mid", and "apple notes" by its tag
        waitForRendering(list)
        compare(cardTitles(), ["Mid", "apple notes"])
        verify(list.itemAtIndex(0) === first && list.itemAtIndex(1) === second, "the same cards")
        verify(first.expanded, "the card that kept its reference stays expanded")
        verify(!second.expanded, "the card that shows another reference is collapsed")
        compare(findChild(second, "titleText").text, "apple notes")

        appState.setSearch("")
        waitForRendering(list)
        compare(cardTitles(), ["Mid", "Zebra facts", "apple notes", "Keynote"])
        compare(item("itemCount").text, "4 items")
    }

    function test_keyboardScrollsAndExpands() {
        var rows = []
        for (var i = 0; i < 30; ++i)
            rows.push({ url: "https://example.com/" + i, title: "Card " + i, category: "Books",
                        createdAt: "2024-02-01T10:00:" + (i < 10 ? "0" + i : i) + ".000" })
        makeShell(rows)
        var list = shell.dashboard.list
        list.forceActiveFocus()
        var top = list.contentY
        keyClick(Qt.Key_Down)
        verify(list.contentY > top, "Down scrolls the column")
        keyClick(Qt.Key_PageDown)
        var afterPage = list.contentY
        verify(afterPage > top + 300)
        keyClick(Qt.Key_Home)
        tryCompare(list, "contentY", top)

        var first = list.itemAtIndex(0)
        first.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        verify(first.expanded)
        keyClick(Qt.Key_Down)
        var second = list.itemAtIndex(1)
        verify(second.activeFocus, "Down moves to the next card")
        compare(second.title, "Card 28")
        keyClick(Qt.Key_Return)
        verify(second.expanded)
        verify(first.expanded, "the first card stays expanded")
        keyClick(Qt.Key_Delete)
        tryCompare(second.deleteDialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(second.deleteDialog, "visible", false)
        compare(appState.totalCount, 30)
        verify(second.activeFocus, "back on the card after cancelling")

        // Deleting it from the keyboard hands the keys to the card that takes its place.
        keyClick(Qt.Key_Delete)
        tryCompare(second.deleteDialog, "opened", true)
        second.deleteDialog.acceptButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(appState, "totalCount", 29)
        tryVerify(function() { return list.currentItem && list.currentItem.activeFocus }, 2000,
                  "a card has the focus, not: " + testCase.Window.activeFocusItem)
        // The rows below move up when the list next lays itself out.
        waitForItemPolished(list)
        tryCompare(list.currentItem, "title", "Card 27")

        // Scrolling far builds the cards below lazily.
        verify(list.count === 29)
        list.positionViewAtEnd()
        tryVerify(function() { return list.itemAtIndex(28) !== null }, 5000, "the last card is built")
    }

    function cardTitled(title) {
        var list = shell.dashboard.list
        for (var i = 0; i < list.count; ++i) {
            if (list.itemAtIndex(i).title === title)
                return list.itemAtIndex(i)
        }
        fail("no card " + title)
    }
    function expandedTagChip(title, tag) {
        var card = cardTitled(title)
        if (!card.expanded) {
            mouseClick(findChild(card, "headerArea"))
            waitForRendering(card)
        }
        var tagChip = findChild(card, "tag_" + tag)
        verify(tagChip, "no tag " + tag)
        return tagChip
    }

    // A tag of an expanded card narrows the list to that whole tag, in any case, until the
    // toolbar's chip is removed.
    function test_tagFilter() {
        makeShell([
            { url: "https://example.com/a", title: "Keynote", category: "Books", tags: "talks, AI",
              createdAt: "2024-01-01T10:00:00.000" },
            { url: "https://example.com/b", title: "apple notes", category: "alpha", tags: "fruit",
              createdAt: "2024-01-02T10:00:00.000" },
            { url: "https://example.com/c", title: "Zebra facts", category: "Books", tags: "ai", isFavourite: true,
              createdAt: "2024-01-03T10:00:00.000" },
            { url: "https://example.com/d", title: "Mid", category: "Zeta", tags: "fruit, AI-ethics",
              createdAt: "2024-01-04T10:00:00.000" },
        ])
        var filterChip = item("tagFilterChip")
        verify(!filterChip.visible)

        mouseClick(expandedTagChip("Keynote", "AI"))
        compare(appState.tagFilter, "AI")
        compare(cardTitles(), ["Zebra facts", "Keynote"])
        verify(filterChip.visible)
        compare(item("tagFilterLabel").text, "#AI")
        compare(TestSupport.accessibleName(filterChip), "#AI")
        compare(item("itemCount").text, "2 items")
        compare(statValues()[0], "4")

        // It combines with the other filters.
        mouseClick(item("favouritesChip"))
        compare(cardTitles(), ["Zebra facts"])
        mouseClick(item("favouritesChip"))
        mouseClick(chip("alpha"))
        compare(item("itemCount").text, "0 items")
        mouseClick(chip("All"))

        mouseClick(item("tagFilterClose"))
        compare(appState.tagFilter, "")
        verify(!filterChip.visible)
        compare(item("itemCount").text, "4 items")

        // Enter on a focused tag chip, then Backspace or Escape on the toolbar's chip.
        var keys = [Qt.Key_Backspace, Qt.Key_Escape]
        for (var i = 0; i < keys.length; ++i) {
            expandedTagChip("Mid", "fruit").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(appState.tagFilter, "fruit")
            compare(cardTitles(), ["Mid", "apple notes"])
            filterChip.forceActiveFocus(Qt.TabFocusReason)
            keyClick(keys[i])
            compare(appState.tagFilter, "", "removed by key " + keys[i])
            compare(cardTitles().length, 4)
        }
    }
}

