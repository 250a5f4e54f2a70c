import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "CategoryScreen"
    width: 900
    height: 760
    visible: true
    when: windowShown

    Component {
        id: shellComponent
        Item {
            anchors.fill: parent
            StackView {
                id: stack
                anchors.fill: parent
                initialItem: Item {}
                Component.onCompleted: Navigation.stack = stack
            }
        }
    }
    Component { id: categoryPage; CategoryScreen {} }
    Component { id: signalSpyComponent; SignalSpy {} }

    property var shell
    property var appState
    property var page
    property int closedCalls: 0

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(false)
        shell = createTemporaryObject(shellComponent, testCase)
        closedCalls = 0
    }
    function cleanup() {
        if (page) {
            for (var dialog of [page.colorDialog, page.newCategoryDialog, page.deleteDialog])
                if (dialog.visible)
                    dialog.close()
        }
        while (Navigation.depth > 1)
            Navigation.pop()
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
        page = null
    }

    function openPage() {
        page = Navigation.push(categoryPage, {}, function() { testCase.closedCalls++ })
        tryCompare(page.screenState, "loading", false, 5000)
        // Input waits for the push transition to end.
        tryCompare(Navigation.stack, "busy", false)
        waitForRendering(page)
        return page
    }
    function card(name) {
        var list = page.list
        for (var i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            var item = list.itemAtIndex(i)
            if (item && item.entry.name === name)
                return item
        }
        return null
    }
    function shownNames() {
        var names = []
        for (var i = 0; i < page.screenState.shownEntries.length; ++i)
            names.push(page.screenState.shownEntries[i].name)
        return names
    }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_pageListsEveryCategoryWithItsCount() {
        TestSupport.addReferences(appState, [
            { url: "https://a.example", title: "A", category: "Imported Name" },
            { url: "https://b.example", title: "B", category: "Imported Name" },
            { url: "https://c.example", title: "C", category: "News" },
        ])
        openPage()
        compare(page.title, "Categories")
        verify(!page.appBar.scrolledUnder)
        page.list.positionViewAtEnd()
        verify(page.appBar.scrolledUnder, "raised while the list scrolls beneath it")
        page.list.contentY = page.list.originY - page.list.topMargin
        verify(!page.appBar.scrolledUnder)
        compare(findChild(page, "countLine").text, "15 categories — alphabetical")
        var imported = card("Imported Name")
        verify(imported, "row added for a name that had none")
        compare(findChild(imported, "countText").text, "2 references")
        compare(findChild(imported, "colorText").text, "#9CA3AF")
        compare(findChild(imported, "colorText").font.bold, true)
        compare(findChild(card("News"), "countText").text, "1 reference")
        compare(findChild(card("Music"), "countText").text, "0 references")
        // Tooltips are the accessible names of the card's controls.
        compare(TestSupport.accessibleName(findChild(imported, "colorCircle")), "Tap to change colour")
        compare(TestSupport.accessibleName(findChild(imported, "changeColourButton")), "Change colour")
        compare(TestSupport.accessibleName(findChild(imported, "deleteCategoryButton")), "Delete category")
        compare(TestSupport.accessibleName(findChild(page, "addCategoryButton")), "Add category")
        // Closing the page tells the opener.
        mouseClick(findChild(page, "pageBackButton"))
        tryCompare(testCase, "closedCalls", 1)
    }

    function test_escapeClosesADialogFirstThenThePage() {
        openPage()
        mouseClick(findChild(page, "addCategoryButton"))
        tryCompare(page.newCategoryDialog, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(page.newCategoryDialog, "visible", false)
        compare(Navigation.currentPage, page)
        compare(closedCalls, 0)
        keyClick(Qt.Key_Escape)
        tryCompare(testCase, "closedCalls", 1)
        compare(Navigation.depth, 1)
    }

    function test_searchFieldAndClearButton() {
        openPage()
        var field = page.searchField
        compare(field.placeholderText, "Search categories…")
        var clear = findChild(page, "clearCategorySearchButton")
        verify(!clear.visible)
        mouseClick(field)
        typeText("  tech ")
        compare(shownNames(), ["Technology"])
        compare(findChild(page, "countLine").text, "1 of 14 matching")
        verify(clear.visible)

        field.selectAll()
        typeText("nothing here")
        var empty = findChild(page, "emptyText")
        verify(empty.visible)
        compare(empty.text, "No categories match \"nothing here\"")
        compare(findChild(page, "countLine").text, "0 of 14 matching")
        // A screen reader reads both lines.
        verify(TestSupport.accessibleTreeHas(page, "No categories match \"nothing here\""))
        verify(TestSupport.accessibleTreeHas(page, "0 of 14 matching"))

        mouseClick(clear)
        compare(field.text, "")
        compare(shownNames().length, 14)
        compare(findChild(page, "countLine").text, "14 categories — alphabetical")
        verify(!empty.visible)
    }

    function test_colourDialogApplies() {
        openPage()
        mouseClick(findChild(card("Books"), "colorCircle"))
        var dialog = page.colorDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Books")
        compare(String(findChild(dialog.header, "titleDot").color).toUpperCase(), "#86EFAC")
        compare(dialog.picker.hex, "#86EFAC")
        // Cancel changes nothing.
        mouseClick(dialog.cancelButton)
        tryCompare(dialog, "visible", false)
        compare(findChild(card("Books"), "colorText").text, "#86EFAC")
        verify(!Toast.shown)

        // A tap on the card body opens it too; a typed colour is applied in upper case.
        mouseClick(card("Books"), card("Books").width / 2, 10)
        tryCompare(dialog, "opened", true)
        mouseClick(dialog.picker.hexField)
        dialog.picker.hexField.selectAll()
        typeText("12ab9f")
        mouseClick(dialog.acceptButton)
        tryCompare(Toast, "text", "Colour updated for \"Books\"")
        compare(Toast.duration, 2000)
        tryCompare(findChild(card("Books"), "colorText"), "text", "#12AB9F")
    }

    function test_newCategory() {
        openPage()
        mouseClick(findChild(page, "addCategoryButton"))
        var dialog = page.newCategoryDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "New Category")
        compare(dialog.acceptButton.enabled, true)
        compare(dialog.picker.hex, "#6C63FF")
        tryVerify(function() { return dialog.nameField.activeFocus })
        typeText("public speaking")
        compare(dialog.nameField.text, "Public Speaking")
        // A letter typed over a selection starts a word too.
        keyClick(Qt.Key_A, Qt.ControlModifier)
        typeText("public speaking")
        compare(dialog.nameField.text, "Public Speaking")
        mouseClick(dialog.acceptButton)
        tryVerify(function() { return card("Public Speaking") !== null })
        compare(findChild(card("Public Speaking"), "colorText").text, "#6C63FF")
        compare(findChild(page, "countLine").text, "15 categories — alphabetical")
        verify(!Toast.shown, "no message")
        tryCompare(dialog, "visible", false)

        // An existing name changes nothing, not even its colour.
        mouseClick(findChild(page, "addCategoryButton"))
        tryCompare(dialog, "opened", true)
        compare(dialog.nameField.text, "")
        typeText("News")
        dialog.picker.setColor("#000000")
        var reloaded = createTemporaryObject(signalSpyComponent, testCase,
                                             { target: page.screenState, signalName: "entriesChanged" })
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        tryCompare(reloaded, "count", 1, 5000, "the list is read again after the insert")
        compare(page.screenState.entries.length, 15)
        compare(findChild(card("News"), "colorText").text, "#F472B6")
    }

    function test_deleteUnusedAtOnceAndUsedThroughTheDialog() {
        TestSupport.addReferences(appState, [{ url: "https://a.example", title: "A", category: "News" }])
        openPage()
        mouseClick(findChild(card("Music"), "deleteCategoryButton"))
        tryCompare(Toast, "text", "\"Music\" deleted")
        verify(!page.deleteDialog.visible)
        tryVerify(function() { return card("Music") === null })

        mouseClick(findChild(card("News"), "deleteCategoryButton"))
        var dialog = page.deleteDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Delete Category")
        compare(dialog.messageText.text,
                "\"News\" is used by 1 reference.\n\nThose references will be moved to \"General\".")
        verify(TestSupport.accessibleTreeHas(page, dialog.messageText.text))
        compare(dialog.acceptButton.text, "Delete")
        compare(dialog.destructive, true)
        Toast.hide()
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        TestSupport.settle(appState)
        compare(appState.filtered.at(0).category, "News", "cancel moves no reference")
        verify(card("News") !== null, "cancel keeps it")
        verify(!Toast.shown)

        mouseClick(findChild(card("News"), "deleteCategoryButton"))
        tryCompare(dialog, "opened", true)
        mouseClick(dialog.acceptButton)
        tryCompare(Toast, "text", "\"News\" deleted")
        tryVerify(function() { return card("News") === null })
        compare(findChild(card("General"), "countText").text, "1 reference")
    }

    function test_keyboardReachesTheCard() {
        openPage()
        var first = card("AI")
        first.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(page.colorDialog, "opened", true)
        compare(page.colorDialog.title, "AI")
        keyClick(Qt.Key_Escape)
        tryCompare(page.colorDialog, "visible", false)
    }
}
