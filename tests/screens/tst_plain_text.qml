import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Widgets
import Nookmark.Screens
import Nookmark.Test

// Stored text is shown as text on every screen: each field of the library holds markup and an
// image that points at a local server, every screen and dialog is shown, and every text item that
// holds a "<" must be plain text (so the markup shows literally and nothing is fetched).
TestCase {
    id: testCase
    name: "PlainText"
    width: 1100
    height: 760
    visible: true
    when: windowShown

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

    Component { id: probeComponent; Image { visible: false; cache: false } }

    property var shell
    property var appState
    property int probes: 0
    readonly property string image: "<img src=\"" + TestSupport.stubServerUrl("/x.png") + "\">"

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(false)
        TestSupport.addReferences(appState, [
            { url: "https://example.com/<b>u</b>" + image, title: "<b>bold title</b>" + image,
              description: "<i>slanted</i>" + image, category: "<b>Cat</b>" + image,
              tags: "<u>tag</u>, " + image, isFavourite: true },
            { url: "https://example.com/plain", title: "Plain", category: "<s>Other</s>" },
        ])
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
    }
    function cleanup() {
        while (Navigation.depth > 1)
            Navigation.pop()
        tryVerify(function() { return !Navigation.stack || !Navigation.stack.busy })
        Toast.hide()
    }

    function named(root, name) {
        var found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }
    function isShown(item) {
        for (var node = item; node; node = node.parent) {
            if (!node.visible || node.opacity === 0)
                return false
        }
        return true
    }
    // Every text item of the window (pop-ups included): each one holding markup must be plain, and
    // each of `expected` must be shown literally by one of them (case is ignored: badges shout).
    function checkScreen(what, expected) {
        waitForRendering(shell)
        var shown = []
        var pending = [testCase.Window.window.contentItem]
        while (pending.length > 0) {
            var item = pending.pop()
            for (var i = 0; i < item.children.length; ++i)
                pending.push(item.children[i])
            if (typeof item.text !== "string" || item.text.indexOf("<") < 0)
                continue
            // Text and TextEdit have a format; a TextInput (echoMode) is always plain.
            if (item.textFormat === undefined && item.echoMode === undefined)
                continue
            verify(item.textFormat === undefined || item.textFormat === Text.PlainText,
                   what + ": " + item + " shows \"" + item.text.slice(0, 60) + "\" as markup")
            if (isShown(item))
                shown.push(item.text.toLowerCase())
        }
        for (var e = 0; e < expected.length; ++e) {
            var text = expected[e].toLowerCase()
            verify(shown.some(function(s) { return s.indexOf(text) >= 0 }), what + ": \"" + expected[e] + "\" not shown")
        }
        // An image fetch, had a view started one while it rendered, would reach the server ahead of
        // this probe, which goes through the same image loader.
        var target = "/probe" + (++probes) + ".png"
        createTemporaryObject(probeComponent, testCase, { source: TestSupport.stubServerUrl(target) })
        tryVerify(function() { return TestSupport.stubServerRequests().indexOf(target) >= 0 }, 5000,
                  what + ": the probe reaches the server")
        var fetched = TestSupport.stubServerRequests().filter(function(path) { return path.indexOf("/probe") !== 0 })
        compare(fetched, [], what + ": a stored image address was fetched")
    }
    function cardWithTitle(list, title) {
        var found = null
        // Scrolled to, as a user would: the list makes only the cards in view, once it is laid out.
        tryVerify(function() {
            for (var i = 0; i < list.count && !found; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                var card = list.itemAtIndex(i)
                if (card && card.reference.title.indexOf(title) === 0)
                    found = card
            }
            return found !== null
        }, 5000, "no card " + title)
        return found
    }
    function openDialog(dialog) {
        tryVerify(function() { return dialog && dialog.opened })
    }

    function test_everyScreenShowsStoredMarkupAsText() {
        var home = shell.home
        var list = named(home, "dashboardList")
        tryVerify(function() { return list.count === 2 })
        var card = cardWithTitle(list, "<b>bold")
        mouseClick(named(card, "cardHeader"))
        tryVerify(function() { return named(card, "details").item !== null })
        checkScreen("dashboard", ["<b>bold title</b>", "<i>slanted</i>", "<b>cat</b>", "<s>Other</s>", "<u>tag</u>",
                                  "https://example.com/<b>u</b>"])

        mouseClick(named(card, "deleteButton"))
        openDialog(card.deleteDialog)
        checkScreen("delete dialog", ["Delete \"<b>bold title</b>"])
        card.deleteDialog.reject()
        tryVerify(function() { return !card.deleteDialog.visible })

        mouseClick(named(home, "tab1"))
        var favourites = named(home, "favouritesList")
        tryVerify(function() { return favourites.count === 1 })
        var favourite = cardWithTitle(favourites, "<b>bold")
        waitForRendering(favourites)
        mouseClick(named(favourite, "cardHeader"))
        tryVerify(function() { return named(favourite, "details").item !== null })
        checkScreen("favourites", ["<b>bold title</b>", "<u>tag</u>", "<b>cat</b>"])

        mouseClick(named(favourite, "editButton"))
        tryVerify(function() { return Navigation.depth === 2 && !Navigation.stack.busy })
        var form = Navigation.stack.currentItem
        tryVerify(function() { return form.editState.categories.length > 0 })
        form.categoryBox.popup.open()
        tryVerify(function() { return form.categoryBox.popup.opened })
        checkScreen("form", ["<b>bold title</b>", "<i>slanted</i>", "<u>tag</u>", "<s>Other</s>"])
        form.categoryBox.popup.close()
        Navigation.pop()
        tryVerify(function() { return Navigation.depth === 1 && !Navigation.stack.busy })

        mouseClick(named(home, "tab2"))
        checkScreen("settings", [])

        var page = home.openCategoryPage()
        tryCompare(page.screenState, "loading", false, 5000)
        tryVerify(function() { return !Navigation.stack.busy })
        checkScreen("categories", ["<b>Cat</b>", "<s>Other</s>"])

        page.searchField.text = "<b>nothing"
        checkScreen("categories without a match", ["No categories match \"<b>nothing\""])
        page.searchField.text = ""

        var catCard = named(page.list, "categoryCard_" + "<b>Cat</b>" + image)
        mouseClick(named(catCard, "changeColourButton"))
        openDialog(page.colorDialog)
        checkScreen("colour dialog", ["<b>Cat</b>"])
        page.colorDialog.reject()
        tryVerify(function() { return !page.colorDialog.visible })

        mouseClick(named(catCard, "deleteCategoryButton"))
        openDialog(page.deleteDialog)
        checkScreen("delete category dialog", ["\"<b>Cat</b>"])
        page.deleteDialog.accept()
        tryVerify(function() { return Toast.shown && Toast.text.indexOf("<b>Cat</b>") >= 0 }, 5000)
        checkScreen("message", ["\"<b>Cat</b>"])
    }
}
