import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "Favourites"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: shellComponent
        Item {
            id: shell
            required property AppState appState
            readonly property Item favourites: favouritesView
            anchors.fill: parent
            StackView {
                id: stack
                anchors.fill: parent
                initialItem: FavouritesScreen { id: favouritesView; appState: shell.appState }
                Component.onCompleted: Navigation.stack = stack
            }
        }
    }

    readonly property var library: [
        { url: "https://example.com/1", title: "beta talk", category: "Talks", isFavourite: true,
          createdAt: "2024-03-01T10:00:00.000" },
        { url: "https://example.com/2", title: "Alpha book", category: "Books", isFavourite: true,
          createdAt: "2024-03-02T10:00:00.000" },
        { url: "https://example.com/3", title: "Gamma talk", category: "Talks", isFavourite: true,
          createdAt: "2024-03-03T10:00:00.000" },
        { url: "https://example.com/4", title: "Not pinned", category: "Talks",
          createdAt: "2024-03-04T10:00:00.000" },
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
    }
    function titles() {
        var list = shell.favourites.list
        var result = []
        for (var i = 0; i < list.count; ++i)
            result.push(list.itemAtIndex(i).title)
        return result
    }
    function emptyStateShown() {
        return findChild(shell.favourites, "favouritesEmptyState").visible
    }

    function test_followsTheDashboardFilters() {
        makeShell(library)
        compare(titles(), ["Gamma talk", "Alpha book", "beta talk"])
        verify(!emptyStateShown())

        appState.setCategory("Talks")
        compare(titles(), ["Gamma talk", "beta talk"])
        appState.setSortBy("title")
        compare(titles(), ["beta talk", "Gamma talk"])
        appState.setFavouritesOnly(true)
        compare(titles(), ["beta talk", "Gamma talk"], "favourites-only makes no difference")
        appState.setSearch("GAMMA")
        compare(titles(), ["Gamma talk"])
        appState.setSearch("")
        appState.setCategory("Nothing here")
        verify(emptyStateShown(), "favourites exist, but none in the category")
    }

    function test_emptyState() {
        makeShell([library[3]])
        verify(emptyStateShown())
        verify(!shell.favourites.list.visible)
        compare(findChild(shell.favourites, "favouritesEmptyTitle").text, "No favourites yet")
        compare(findChild(shell.favourites, "favouritesEmptyHint").text, "Tap ★ on any card to pin it here")
        // A screen reader reads both lines.
        verify(TestSupport.accessibleTreeHas(shell.favourites, "No favourites yet"))
        verify(TestSupport.accessibleTreeHas(shell.favourites, "Tap ★ on any card to pin it here"))
    }

    function test_unmarkingTheLastCardEmptiesTheTab() {
        makeShell([library[0], library[3]])
        compare(titles(), ["beta talk"])
        var card = shell.favourites.list.itemAtIndex(0)
        mouseClick(findChild(card, "starButton"))
        tryVerify(emptyStateShown)
        compare(appState.favCount, 0)
    }

    function test_deletingAFocusedCardHandsTheKeysToTheNext() {
        makeShell(library)
        var list = shell.favourites.list
        var first = list.itemAtIndex(0)
        first.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        tryCompare(first.deleteDialog, "opened", true)
        first.deleteDialog.acceptButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(appState, "favCount", 2)
        tryVerify(function() { return list.currentItem && list.currentItem.activeFocus }, 2000,
                  "a card has the keys")
        compare(list.currentItem.title, titles()[0])
    }

    function test_keyboardScrollsTheList() {
        var rows = []
        for (var i = 0; i < 20; ++i)
            rows.push({ url: "https://example.com/" + i, title: "Pinned " + i, category: "Books", isFavourite: true,
                        createdAt: "2024-02-01T10:00:" + (i < 10 ? "0" + i : i) + ".000" })
        makeShell(rows)
        var list = shell.favourites.list
        list.forceActiveFocus()
        var top = list.contentY
        keyClick(Qt.Key_End)
        tryVerify(function() { return list.atYEnd }, 2000, "End shows the last card")
        var last = list.itemAtIndex(19)
        verify(last !== null && last.y >= list.contentY, "the last card is in view")
        compare(last.y + last.height + list.bottomMargin, list.contentY + list.height, "with the margin below it")
        keyClick(Qt.Key_Home)
        tryCompare(list, "contentY", top)
        keyClick(Qt.Key_PageDown)
        verify(list.contentY > top + 300)
        keyClick(Qt.Key_Up)
        verify(list.contentY < top + 500 && list.contentY > top, "Up scrolls back a little")

        // With a card holding the keys, Down moves to the next card.
        keyClick(Qt.Key_Home)
        list.itemAtIndex(0).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        verify(list.itemAtIndex(1).activeFocus)
        compare(list.currentItem.title, "Pinned 18")
    }

    // The tab opens the edit page its card asks for. Saving an edit that unpins the card destroys
    // the card that asked; the page must still close and the change must be stored.
    function test_savingAnEditThatRemovesTheCardClosesThePage() {
        makeShell([library[0], library[3]])
        var card = shell.favourites.list.itemAtIndex(0)
        mouseClick(findChild(card, "cardHeader"), 200, 10)
        mouseClick(findChild(card, "editButton"))
        compare(Navigation.depth, 2)
        var page = Navigation.currentPage
        compare(page.reference.title, "beta talk")
        page.editState.isFavourite = false
        page.editState.save()
        tryCompare(Navigation, "depth", 1)
        tryVerify(emptyStateShown)
        compare(appState.favCount, 0)
        compare(appState.totalCount, 2, "the reference stays, unpinned")
    }

    function test_markingJoinsTheList() {
        makeShell(library)
        appState.setCategory("Talks")
        TestSupport.addReferences(appState, [{ url: "https://example.com/5", title: "Delta talk", category: "Talks",
                                                isFavourite: true, createdAt: "2024-03-05T10:00:00.000" }])
        compare(titles(), ["Delta talk", "Gamma talk", "beta talk"])
    }
}
