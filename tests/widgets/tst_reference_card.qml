import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Widgets
import Nookmark.Test

TestCase {
    id: testCase
    name: "ReferenceCard"
    width: 800
    height: 600
    visible: true
    when: windowShown

    // Cards as a list lists them: one per row of the filtered list, on the window's page stack.
    Component {
        id: shellComponent
        Item {
            id: shell
            required property AppState appState
            readonly property ListView list: cardList
            anchors.fill: parent
            StackView {
                id: stack
                anchors.fill: parent
                initialItem: ListView {
                    id: cardList
                    spacing: 8
                    model: shell.appState.filtered
                    delegate: ReferenceCard {
                        width: ListView.view.width
                        appState: shell.appState
                    }
                }
                Component.onCompleted: Navigation.stack = stack
            }
        }
    }

    property var appState
    property var shell

    function makeShell(rows) {
        TestSupport.reset()
        appState = TestSupport.freshAppState(false)
        TestSupport.addReferences(appState, rows)
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
        return shell
    }
    function card(row) {
        var found = shell.list.itemAtIndex(row === undefined ? 0 : row)
        verify(found, "no card at row " + row)
        return found
    }
    function part(item, name) {
        var found = findChild(item, name)
        verify(found, "no " + name)
        return found
    }
    function cleanup() {
        while (Navigation.depth > 1)
            Navigation.pop()
        Toast.hide()
    }

    readonly property var plain: ({ url: "https://example.com/a", title: "Plain", description: "",
                                    category: "Books", tags: " , ,", isFavourite: false })
    readonly property var full: ({ url: "https://www.youtube.com/watch?v=abc", title: "Full",
                                   description: "A longer description", category: "AI",
                                   tags: "one, two, three", isFavourite: true })

    function test_emptyDescriptionAndTagsLeaveNoBlocks() {
        makeShell([plain])
        var c = card()
        verify(!part(c, "descriptionLine").visible)
        compare(part(c, "titleText").text, "Plain")
        mouseClick(part(c, "cardHeader"), 200, 10)
        verify(c.expanded)
        tryVerify(function() { return findChild(c, "fullDescription") !== null })
        verify(!part(c, "fullDescription").visible, "no description block")
        verify(!part(c, "tagRow").visible, "tags of commas and blanks give no row")
    }

    // The header's title and description are laid out without the font's shaping only where they
    // read the same without it; in a text that needs it, it stays on.
    function test_headerShapesOnlyWhatNeedsIt() {
        makeShell([{ url: "https://example.com/l", title: "Café – “plain” Latin…", description: "Notes, 5 €",
                     category: "Books", tags: "", isFavourite: false },
                   { url: "https://example.com/a", title: "مرحبا بالعالم", description: "e\u0301 and 👍🏽",
                     category: "Books", tags: "", isFavourite: false }])
        var latin = -1
        for (var row = 0; row < 2; ++row)
            if (part(card(row), "titleText").text.indexOf("Café") === 0)
                latin = row
        verify(latin >= 0)
        verify(!part(card(latin), "titleText").font.preferShaping)
        verify(!part(card(latin), "descriptionLine").font.preferShaping)
        verify(part(card(1 - latin), "titleText").font.preferShaping)
        verify(part(card(1 - latin), "descriptionLine").font.preferShaping)
    }

    function test_expandedShowsEverything() {
        makeShell([full])
        var c = card()
        verify(part(c, "descriptionLine").visible)
        compare(part(c, "chevron").name, "expand_more")
        compare(part(c, "categoryBadge").label, "AI")
        verify(Qt.colorEqual(part(c, "categoryBadge").color, "#6C63FF"))
        mouseClick(part(c, "cardHeader"), 200, 10)
        compare(part(c, "chevron").name, "expand_less")
        compare(part(c, "fullDescription").text, "A longer description")
        // Screen readers reach what the expanded card shows.
        verify(TestSupport.accessibleTreeHas(c, "A longer description"))
        verify(TestSupport.accessibleTreeHas(c, "https://www.youtube.com/watch?v=abc"))
        var tagRow = part(c, "tagRow")
        verify(tagRow.visible)
        var labels = []
        for (var i = 0; i < tagRow.children.length; ++i) {
            if (tagRow.children[i].label !== undefined)
                labels.push(tagRow.children[i].label)
        }
        compare(labels, ["one", "two", "three"])
        // A second tap collapses again.
        mouseClick(part(c, "cardHeader"), 200, 10)
        verify(!c.expanded)
    }

    function test_starAndOpenLinkDoNotToggle() {
        makeShell([plain])
        var c = card()
        mouseClick(part(c, "openLinkButton"))
        verify(!c.expanded, "Open link leaves the card collapsed")
        compare(TestSupport.openedUrls(), ["https://example.com/a"])
        mouseClick(part(c, "starButton"))
        verify(!c.expanded, "the star leaves the card collapsed")
        tryCompare(appState, "favCount", 1)
    }

    function test_favouriteToggleGoesThroughAppState() {
        makeShell([full])
        var c = card()
        mouseClick(part(c, "cardHeader"), 200, 10)
        verify(c.expanded)
        verify(c.isFavourite)
        compare(part(c, "filledStar").opacity, 1)
        // The star follows only once the database has the new flag and the library reloaded: the
        // database is held, as a slow disk would, so that the moment before is seen.
        TestSupport.holdDatabase()
        mouseClick(part(c, "starButton"))
        verify(c.isFavourite, "no change before the reload")
        TestSupport.releaseDatabase()
        tryCompare(appState, "favCount", 0)
        compare(card(), c, "the same card: the row was updated in place")
        verify(!c.isFavourite)
        verify(c.expanded, "the card stays expanded")
        tryCompare(part(c, "outlinedStar"), "opacity", 1, 1000, "old star fades out, new one in")
        compare(part(c, "filledStar").opacity, 0)
        verify(TestSupport.accessiblePress(part(c, "starButton")))
        tryCompare(appState, "favCount", 1)
    }

    function test_openLink_data() {
        return [
            { tag: "accepted", url: "https://example.com/a", accept: true, opened: ["https://example.com/a"], toast: "" },
            { tag: "refused", url: "https://example.com/a", accept: false, opened: ["https://example.com/a"], toast: "Could not open link" },
            { tag: "does not parse", url: "http://exa mple.com/%zz", accept: true, opened: [], toast: "Nookmark opens only web links" },
            { tag: "not a web link", url: "javascript:alert(1)", accept: true, opened: [], toast: "Nookmark opens only web links" },
        ]
    }
    function test_openLink(data) {
        makeShell([{ url: data.url, title: "Link", category: "General" }])
        TestSupport.setUrlLauncherAccepts(data.accept)
        var c = card()
        mouseClick(part(c, "cardHeader"), 200, 10)
        mouseClick(part(c, "openButton"))
        compare(TestSupport.openedUrls(), data.opened)
        compare(Toast.shown, data.toast.length > 0)
        if (data.toast.length > 0) {
            compare(Toast.text, data.toast)
            compare(Toast.duration, 4000)
        }
    }

    SignalSpy { id: editSpy; signalName: "editRequested" }

    // Every way of asking for an edit reaches the page through the card's signal, with the card's
    // record; the card itself opens nothing (the page that shows the list does, see the dashboard
    // and favourites tests).
    function test_editIsAskedForNotOpened_data() {
        return [
            { tag: "long press, collapsed", how: "longPress", expand: false },
            { tag: "long press, expanded", how: "longPress", expand: true },
            { tag: "Edit button", how: "button", expand: true },
            { tag: "Ctrl+E", how: "keys", expand: false },
        ]
    }
    function test_editIsAskedForNotOpened(data) {
        makeShell([full])
        var c = card()
        editSpy.clear()
        editSpy.target = c
        if (data.expand)
            mouseClick(part(c, "cardHeader"), 200, 10)
        if (data.how === "longPress") {
            var header = part(c, "cardHeader")
            mousePress(header, 200, 10)
            tryCompare(editSpy, "count", 1, 3000)
            mouseRelease(header, 200, 10)
            compare(c.expanded, data.expand, "a long press does not toggle")
        } else if (data.how === "button") {
            mouseClick(part(c, "editButton"))
        } else {
            c.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_E, Qt.ControlModifier)
        }
        compare(editSpy.count, 1)
        var reference = editSpy.signalArguments[0][0]
        compare(reference.id, appState.filtered.at(0).id)
        compare(reference.title, "Full")
        compare(Navigation.depth, 1, "the card pushes no page")
    }

    function test_deleteDialog() {
        makeShell([{ url: "https://example.com/q", title: "Say \"hello\" twice", category: "General" }, plain])
        compare(appState.totalCount, 2)
        var c = card(shell.list.count - 1)
        verify(c.title.indexOf("hello") >= 0, "the quoted title is the last row (oldest)")
        mouseClick(part(c, "cardHeader"), 200, 10)
        mouseClick(part(c, "deleteButton"))
        var dialog = c.deleteDialog
        verify(dialog)
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Delete Reference")
        compare(part(dialog.contentItem, "deleteDialogBody").text, "Delete \"Say \"hello\" twice\"?")
        compare(dialog.acceptButton.text, "Delete")
        verify(Qt.colorEqual(dialog.acceptButton.color, "#EF5350"))

        mouseClick(dialog.cancelButton)
        tryCompare(dialog, "visible", false)
        TestSupport.settle(appState)
        compare(appState.totalCount, 2, "Cancel deletes nothing")

        // Escape dismisses without a button: nothing is deleted either.
        mouseClick(part(c, "deleteButton"))
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        TestSupport.settle(appState)
        compare(appState.totalCount, 2)

        mouseClick(part(c, "deleteButton"))
        tryCompare(dialog, "opened", true)
        mouseClick(dialog.acceptButton)
        tryCompare(appState, "totalCount", 1)
        compare(appState.filtered.at(0).title, "Plain")
        compare(Toast.text, "Reference deleted")
        compare(Toast.actionText, "Undo")
        Toast.triggerAction()
        tryCompare(appState, "totalCount", 2)
        compare(appState.filtered.at(1).title, "Say \"hello\" twice")
        verify(!Toast.shown)
    }

    function test_keyboard() {
        makeShell([full])
        var c = card()
        c.forceActiveFocus(Qt.TabFocusReason)
        verify(c.activeFocus)
        keyClick(Qt.Key_Space)
        verify(c.expanded)
        keyClick(Qt.Key_Return)
        verify(!c.expanded)
        keyClick(Qt.Key_Delete)
        var dialog = c.deleteDialog
        verify(dialog)
        tryCompare(dialog, "opened", true)
        compare(part(dialog.contentItem, "deleteDialogBody").text, "Delete \"Full\"?")
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
    }

    function test_accessibility() {
        makeShell([full])
        var c = card()
        compare(TestSupport.accessibleName(part(c, "starButton")), "Remove from favourites")
        compare(TestSupport.accessibleName(part(c, "openLinkButton")), "Open link")
        compare(TestSupport.accessibleName(c), "Full")
        verify(TestSupport.accessiblePress(c))
        verify(c.expanded, "a screen reader's press expands the card")
        verify(TestSupport.accessiblePress(part(c, "openLinkButton")))
        compare(TestSupport.openedUrls().length, 1)
    }
}
