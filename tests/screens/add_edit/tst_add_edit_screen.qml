import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "AddEditScreen"
    width: 900
    height: 1000
    visible: true
    when: windowShown

    readonly property string wikipediaUrl: "https://en.wikipedia.org/wiki/Public_speaking"

    Component {
        id: shellComponent
        StackView {
            id: stack
            anchors.fill: parent
            initialItem: Item { }
            Component.onCompleted: Navigation.stack = stack
        }
    }
    Component { id: pageComponent; AddEditScreen { } }

    property var shell
    property var appState

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(true)
        shell = createTemporaryObject(shellComponent, testCase)
        waitForRendering(shell)
    }
    function cleanup() {
        while (Navigation.depth > 1)
            Navigation.pop()
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
    }

    function openPage(properties) {
        properties.appState = appState
        var page = Navigation.push(pageComponent, properties)
        tryCompare(page.StackView, "status", StackView.Active)
        waitForItemPolished(page) // laid out (the push transition has rendered it)
        return page
    }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    function referenceTitled(title) {
        var model = appState.filtered
        for (var row = 0; row < model.count; ++row) {
            var ref = model.at(row)
            if (ref.title === title)
                return ref
        }
        return null
    }
    function chipLabels(field) {
        var found = []
        function walk(item) {
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.removable !== undefined && child.label !== undefined && child.visible)
                    found.push(child.label)
                walk(child)
            }
        }
        walk(field)
        return found
    }

    function test_addAndEditModes() {
        var page = openPage({})
        compare(page.title, "Add Reference")
        verify(page.pasteButton.visible)
        verify(page.autoFillButton.visible)
        compare(page.saveButton.text, "Save Reference")
        compare(page.urlField.text, "")
        compare(page.favouriteSwitch.checked, false)
        tryVerify(function() { return page.urlField.activeFocus }, 1000, "typing goes into the link")
        Navigation.pop()

        var ref = referenceTitled("Talk on public speaking")
        verify(ref !== null)
        page = openPage({ reference: ref })
        tryVerify(function() { return page.titleField.activeFocus }, 1000, "editing starts at the title")
        compare(page.title, "Edit Reference")
        verify(!page.pasteButton.visible)
        verify(page.autoFillButton.visible)
        compare(page.saveButton.text, "Update Reference")
        compare(page.urlField.text, ref.url)
        compare(page.titleField.text, "Talk on public speaking")
        compare(page.descriptionField.text, "Keynote recording")
        compare(page.tagsField.tags, ["speaking", "keynote"])
        verify(page.favouriteSwitch.checked)
        // "Video" is the category of a stored reference, so it is listed and chosen.
        tryVerify(function() { return page.editState.categories.length > 0 })
        verify(page.editState.categories.indexOf("Video") >= 0)
        compare(page.categoryBox.displayText, "Video")
    }

    function test_unlistedCategoryShowsNoChoice() {
        var page = openPage({ reference: referenceTitled("Rhetoric") })
        tryVerify(function() { return page.editState.categories.length > 0 })
        // "Research" is a category of a stored reference, so it is listed.
        compare(page.categoryBox.displayText, "Research")
        page.editState.chooseCategory("Deleted meanwhile")
        compare(page.categoryBox.currentIndex, -1)
        compare(page.categoryBox.displayText, "")
    }

    // Auto-fill suggests "Books" for a Wikipedia link; with that category deleted it still shows as
    // the choice, one entry among the others, and is what gets saved.
    function test_autoFillShowsASuggestedCategoryThatIsNotListed() {
        TestSupport.deleteCategory("Books")
        var page = openPage({})
        tryVerify(function() { return page.editState.categories.length > 0 })
        verify(page.editState.categories.indexOf("Books") < 0)
        mouseClick(page.urlField)
        typeText(wikipediaUrl)
        mouseClick(page.autoFillButton)
        tryCompare(page.categoryBox, "displayText", "Books")
        compare(page.categoryBox.currentText, "Books")
        compare(page.editState.categories.filter(function(n) { return n === "Books" }).length, 1)

        mouseClick(page.categoryBox)
        tryCompare(page.categoryBox.popup, "opened", true)
        var list = page.categoryBox.popup.contentItem
        list.positionViewAtIndex(page.categoryBox.currentIndex, ListView.Center)
        compare(list.itemAtIndex(page.categoryBox.currentIndex).text, "Books")
        keyClick(Qt.Key_Escape)
        tryCompare(page.categoryBox.popup, "visible", false)

        keyClick(Qt.Key_S, Qt.ControlModifier)
        tryCompare(Navigation, "depth", 1)
        compare(referenceTitled("Public speaking").category, "Books")
    }

    function test_validationOnSave() {
        var page = openPage({})
        mouseClick(page.titleField)
        typeText(" ")
        mouseClick(page.saveButton)
        compare(findChild(page, "urlError").text, "URL required")
        verify(findChild(page, "urlError").visible)
        compare(findChild(page, "titleError").text, "Title required")
        compare(Navigation.depth, 2)
        compare(appState.totalCount, 3)
    }

    // Typed link, Auto-fill, a further tag, then Ctrl+S: stored and shown in the library.
    function test_autoFillThenSaveWithTheKeyboard() {
        var page = openPage({})
        mouseClick(page.urlField)
        typeText(wikipediaUrl)
        mouseClick(page.autoFillButton)
        compare(page.titleField.text, "Public speaking")
        compare(page.descriptionField.text, "Wikipedia: Public speaking")
        compare(page.categoryBox.displayText, "Books")
        compare(chipLabels(page.tagsField), ["Wikipedia", "Reference"])
        compare(page.urlField.text, wikipediaUrl)

        mouseClick(page.tagsField.input)
        typeText("talks")
        keyClick(Qt.Key_Return)
        compare(page.editState.tags, ["Wikipedia", "Reference", "talks"])
        mouseClick(page.favouriteSwitch)
        verify(page.editState.isFavourite)
        compare(findChild(page, "favouriteIcon").name, "star")

        keyClick(Qt.Key_S, Qt.ControlModifier)
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
        compare(appState.totalCount, 4)
        var saved = referenceTitled("Public speaking")
        verify(saved !== null)
        compare(saved.tags, "Wikipedia, Reference, talks")
        compare(saved.category, "Books")
        verify(saved.isFavourite)
    }

    function test_ctrlEnterUpdatesAnEditedReference() {
        var ref = referenceTitled("An article")
        var page = openPage({ reference: ref })
        mouseClick(page.titleField)
        keyClick(Qt.Key_End)
        typeText(" v2")
        keyClick(Qt.Key_Return, Qt.ControlModifier)
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
        compare(appState.totalCount, 3)
        var saved = referenceTitled("An article v2")
        verify(saved !== null)
        compare(saved.id, ref.id)
        compare(saved.sl, ref.sl)
    }

    function test_escapeGoesBackWithoutSaving() {
        var page = openPage({})
        mouseClick(page.titleField)
        typeText("Not kept")
        keyClick(Qt.Key_Escape)
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
        compare(appState.totalCount, 3)
    }

    // The page's tag editor offers the library's tags; Escape closes that list before the page.
    function test_escapeClosesTagSuggestionsFirst() {
        var page = openPage({})
        mouseClick(page.tagsField.input)
        typeText("key")
        tryCompare(page.tagsField, "suggestionsOpen", true)
        keyClick(Qt.Key_Escape)
        compare(page.tagsField.suggestionsOpen, false)
        compare(page.tagsField.input.text, "key")
        compare(Navigation.depth, 2)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(page.editState.tags, ["keynote"])
        keyClick(Qt.Key_Escape)
        tryCompare(Navigation, "depth", 1)
    }

    function test_initialUrlAutoFillsAfterTheFirstFrame() {
        var page = openPage({ initialUrl: " https://maps.app.goo.gl/abc " })
        compare(page.urlField.text, " https://maps.app.goo.gl/abc ")
        tryCompare(page.titleField, "text", "Google Maps Location")
        compare(page.categoryBox.displayText, "Location")
        compare(chipLabels(page.tagsField), ["Maps", "Location"])
    }

    function test_pasteAndAutoFill() {
        TestSupport.setClipboardText("  plain words ")
        var page = openPage({})
        mouseClick(page.pasteButton)
        compare(page.urlField.text, "plain words")
        compare(page.descriptionField.text, "Reference from ")

        TestSupport.setClipboardText(wikipediaUrl)
        verify(TestSupport.accessiblePress(page.pasteButton))
        compare(page.urlField.text, wikipediaUrl)
        // The first auto-fill left the title empty and the category at "General".
        compare(page.titleField.text, "Public speaking")
        compare(page.descriptionField.text, "Reference from ")
        compare(page.categoryBox.displayText, "Books")
    }

    function openNewCategoryDialog(page) {
        tryVerify(function() { return page.editState.categories.length > 0 })
        tryCompare(page.newCategoryDialog, "visible", false)
        mouseClick(page.categoryBox)
        tryCompare(page.categoryBox.popup, "opened", true)
        var list = page.categoryBox.popup.contentItem
        list.positionViewAtEnd()
        var entry = list.itemAtIndex(list.count - 1)
        tryVerify(function() { entry = list.itemAtIndex(list.count - 1); return entry !== null })
        compare(entry.text, "Add new category…")
        compare(TestSupport.accessibleName(entry), "Add new category…")
        mouseClick(entry)
        tryCompare(page.categoryBox.popup, "visible", false)
        compare(page.categoryBox.displayText, page.editState.selectedCategory)
        tryCompare(page.newCategoryDialog, "opened", true)
        tryVerify(function() { return page.newCategoryDialog.input.activeFocus })
    }

    function test_newCategoryDialog() {
        var page = openPage({})
        page.editState.chooseCategory("AI")
        // Cancelling, by the button or by Escape, keeps the selection and leaves the page open.
        var cancels = [function() { mouseClick(page.newCategoryDialog.cancelButton) },
                       function() { keyClick(Qt.Key_Escape) }]
        for (var i = 0; i < cancels.length; ++i) {
            openNewCategoryDialog(page)
            typeText("Ignored")
            cancels[i]()
            tryCompare(page.newCategoryDialog, "visible", false)
            compare(page.categoryBox.displayText, "AI")
            compare(page.editState.selectedCategory, "AI")
            compare(page.editState.categories.indexOf("Ignored"), -1)
            compare(Navigation.currentPage, page)
        }

        openNewCategoryDialog(page)
        typeText(" Podcasts ")
        keyClick(Qt.Key_Return)
        tryCompare(page.categoryBox, "displayText", "Podcasts")
        compare(page.editState.categories.filter(function(n) { return n === "Podcasts" }).length, 1)

        // An existing name is selected without a second entry.
        openNewCategoryDialog(page)
        typeText("Books")
        mouseClick(page.newCategoryDialog.acceptButton)
        tryCompare(page.categoryBox, "displayText", "Books")
        compare(page.editState.categories.filter(function(n) { return n === "Books" }).length, 1)
    }

    function test_choosingACategoryByKeyboard() {
        var page = openPage({})
        tryVerify(function() { return page.editState.categories.length > 0 })
        page.categoryBox.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(page.categoryBox.popup, "opened", true)
        var index = page.editState.categories.indexOf("Music")
        var list = page.categoryBox.popup.contentItem
        list.positionViewAtIndex(index, ListView.Center)
        var entry = list.itemAtIndex(index)
        verify(TestSupport.accessiblePress(entry))
        tryCompare(page.editState, "selectedCategory", "Music")
        compare(page.categoryBox.displayText, "Music")
    }

    // Auto-fill is disabled while it runs; pressed from the keyboard it leaves the focus on the link.
    function test_autoFillFromTheKeyboardKeepsTheFocus() {
        var page = openPage({})
        page.urlField.text = "https://maps.app.goo.gl/abc"
        page.editState.urlText = page.urlField.text
        page.autoFillButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(page.titleField, "text", "Google Maps Location")
        verify(page.urlField.activeFocus)
    }

    function test_tabOrder() {
        var page = openPage({})
        page.urlField.forceActiveFocus()
        var expected = [page.autoFillButton, page.titleField, page.descriptionField, page.categoryBox,
                        page.tagsField.input, page.favouriteSwitch, page.saveButton]
        for (var i = 0; i < expected.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(expected[i].activeFocus, "Tab " + (i + 1))
        }
        keyClick(Qt.Key_Backtab)
        verify(page.favouriteSwitch.activeFocus)
    }

    function test_controlsHaveAccessibleNames() {
        var page = openPage({})
        var expected = [
            [page.pasteButton, "Paste & Auto-fill"], [page.urlField, "URL"], [page.autoFillButton, "Auto-fill"],
            [page.titleField, "Title"], [page.descriptionField, "Description"], [page.categoryBox, "Category"],
            [page.tagsField.input, "Add tag"], [page.favouriteSwitch, "Mark as Favourite"],
            [page.saveButton, "Save Reference"],
        ]
        for (var i = 0; i < expected.length; ++i)
            compare(TestSupport.accessibleName(expected[i][0]), expected[i][1])
        verify(TestSupport.accessiblePress(page.favouriteSwitch))
        verify(page.editState.isFavourite)
        verify(TestSupport.accessiblePress(page.saveButton))
        compare(findChild(page, "urlError").text, "URL required")
    }

    // A link already in the library, in another spelling, names the reference it belongs to while
    // it is typed; saving still goes through.
    function test_duplicateHintNeverBlocksSaving() {
        var page = openPage({})
        mouseClick(page.urlField)
        typeText("HTTPS://EN.Wikipedia.org/wiki/Rhetori")
        verify(!page.duplicateHint.visible)
        typeText("c?utm_source=mail")
        tryCompare(page.duplicateHint, "visible", true)
        compare(page.duplicateHint.text, "Already in your library: Rhetoric")
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Backspace)
        verify(page.duplicateHint.visible, "still only a tracking parameter")
        mouseClick(page.titleField)
        typeText("Rhetoric again")
        mouseClick(page.saveButton)
        tryCompare(Navigation, "depth", 1)
        compare(appState.totalCount, 4)
    }

    // The action swaps this page for the edit page of the reference that has the link; an edited
    // reference is not its own duplicate.
    function test_duplicateHintOpensThatReference() {
        var page = openPage({})
        mouseClick(page.urlField)
        typeText("https://Example.com:443/article")
        tryCompare(page.duplicateHint, "visible", true)
        compare(page.duplicateHint.text, "Already in your library: An article")
        mouseClick(page.duplicateHint.editButton)
        tryVerify(function() { return Navigation.currentPage !== page && Navigation.currentPage.title === "Edit Reference" })
        var editPage = Navigation.currentPage
        compare(Navigation.depth, 2)
        tryCompare(editPage.StackView, "status", StackView.Active)
        compare(editPage.titleField.text, "An article")
        compare(editPage.urlField.text, "https://example.com/article")
        verify(!editPage.duplicateHint.visible)
        compare(appState.totalCount, 3)
    }
}
