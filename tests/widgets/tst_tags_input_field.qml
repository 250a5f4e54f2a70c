import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Test

TestCase {
    id: testCase
    name: "TagsInputField"
    width: 600
    height: 300
    visible: true
    when: windowShown

    // An owner that keeps the list it is told of, as the add/edit page does.
    Component {
        id: ownerComponent
        Item {
            id: owner
            property var tags: []
            property var reports: []
            property var appState: null
            readonly property alias field: field
            width: 500
            height: 200
            TagsInputField {
                id: field
                width: 480
                initialTags: owner.tags
                appState: owner.appState
                onChanged: function(tags) {
                    owner.reports.push(Array.from(tags))
                    owner.tags = tags
                }
            }
        }
    }

    function makeOwner(tags, appState) {
        var owner = createTemporaryObject(ownerComponent, testCase, { tags: tags, appState: appState || null })
        waitForRendering(owner)
        return owner
    }
    // An editor over a library whose tags are used this often: machine-learning 3, Machine learning 2,
    // learning 1, deep-learning 1, mac 1, talks 1.
    function makeOwnerWithLibrary(tags) {
        var appState = TestSupport.freshAppState()
        TestSupport.addReferences(appState, [
            { url: "https://example.com/1", title: "one", tags: "machine-learning, talks" },
            { url: "https://example.com/2", title: "two", tags: "machine-learning, Machine learning" },
            { url: "https://example.com/3", title: "three", tags: "machine-learning, deep-learning, mac" },
            { url: "https://example.com/4", title: "four", tags: "Machine learning, learning" },
        ])
        var owner = makeOwner(tags, appState)
        mouseClick(owner.field.input)
        return owner
    }
    // The entries of the open list as "tag count", top to bottom; none while it is closed.
    function suggestionsShown(field) {
        var list = field.suggestionList
        if (!field.suggestionsOpen)
            return []
        var shown = []
        var entries = list.contentItem.children
        for (var i = 0; i < entries.length; ++i) {
            if (entries[i].modelData !== undefined)
                shown.push(entries[i].modelData.tag + " " + entries[i].modelData.count)
        }
        return shown
    }
    function suggestionEntry(field, tag) {
        return findChild(field.suggestionList.contentItem, "suggestion_" + tag)
    }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    function chips(field) {
        var found = []
        function walk(item) {
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.removable !== undefined && child.label !== undefined && child.visible)
                    found.push(child)
                walk(child)
            }
        }
        walk(field)
        return found
    }
    function chipLabels(field) {
        return chips(field).map(function(chip) { return chip.label })
    }

    function init() { TestSupport.reset() }

    // Each row: starting tags, what the user does, the tags afterwards, whether the owner heard of it.
    function test_editing_data() {
        return [
            { tag: "trailing comma commits at once", start: [], type: "ai,", enter: false, tags: ["ai"], reported: true },
            { tag: "enter trims spaces", start: [], type: "  ai  ", enter: true, tags: ["ai"], reported: true },
            { tag: "pasted commas are dropped", start: [], paste: "x, y", enter: true, tags: ["x y"], reported: true },
            { tag: "commas and spaces only", start: ["k"], paste: " , ,", enter: true, tags: ["k"], reported: false },
            { tag: "spaces only", start: [], type: "   ", enter: true, tags: [], reported: false },
            { tag: "duplicate", start: ["ai"], type: "ai", enter: true, tags: ["ai"], reported: false },
            { tag: "other case is another tag", start: ["ai"], type: "AI,", enter: false, tags: ["ai", "AI"], reported: true },
        ]
    }
    function test_editing(data) {
        var owner = makeOwner(data.start)
        var input = owner.field.input
        mouseClick(input)
        verify(input.activeFocus)
        if (data.paste !== undefined)
            input.insert(0, data.paste)
        else
            typeText(data.type)
        if (data.enter)
            keyClick(Qt.Key_Return)
        compare(input.text, "")
        compare(owner.field.tags, data.tags)
        compare(chipLabels(owner.field), data.tags)
        compare(owner.reports.length, data.reported ? 1 : 0)
        if (data.reported)
            compare(owner.reports[0], data.tags)
    }

    // A comma typed inside the text does nothing at once; Enter then commits the joined word.
    function test_commaInsideIsRemoved() {
        var owner = makeOwner([])
        var input = owner.field.input
        mouseClick(input)
        typeText("ab")
        keyClick(Qt.Key_Left)
        keyClick(",")
        compare(input.text, "a,b")
        compare(owner.reports.length, 0)
        keyClick(Qt.Key_Enter)
        compare(owner.tags, ["ab"])
    }

    function test_removingChips() {
        var owner = makeOwner(["a", "b"])
        mouseClick(findChild(chips(owner.field)[0], "removeButton"))
        compare(owner.reports, [["b"]])
        compare(chipLabels(owner.field), ["b"])
        // The last one, by a screen reader's press action.
        verify(TestSupport.accessiblePress(findChild(chips(owner.field)[0], "removeButton")))
        compare(owner.reports, [["b"], []])
        compare(chipLabels(owner.field), [])
    }

    // Removing a chip from the keyboard leaves the keyboard in the editor, not on the page.
    function test_removingAChipByKeyboardKeepsTheFocusInTheEditor() {
        var owner = makeOwner(["a", "b"])
        findChild(chips(owner.field)[1], "removeButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(chipLabels(owner.field), ["a"])
        verify(owner.field.input.activeFocus)
    }

    // Tags the owner adds while the editor is shown appear at once and stay in the next report.
    function test_ownerAdditionsShowAndStay() {
        var owner = makeOwner(["mine"])
        owner.tags = owner.tags.concat(["YouTube", "Video"])
        compare(chipLabels(owner.field), ["mine", "YouTube", "Video"])
        mouseClick(owner.field.input)
        typeText("talk")
        keyClick(Qt.Key_Return)
        compare(owner.reports, [["mine", "YouTube", "Video", "talk"]])
    }

    function test_tapOnTheBoxFocusesTheInput() {
        var owner = makeOwner(["a"])
        var field = owner.field
        verify(!field.input.activeFocus)
        mouseClick(field, field.width - 5, field.height / 2)
        verify(field.input.activeFocus)
        var box = findChild(field, "tagsBox")
        tryVerify(function() { return Qt.colorEqual(box.border.color, Theme.primary) })
        field.input.focus = false
        testCase.forceActiveFocus()
        tryVerify(function() { return Qt.colorEqual(box.border.color, Theme.divider) })
    }

    function test_accessibleNames() {
        var owner = makeOwner(["qt"])
        compare(TestSupport.accessibleName(owner.field.input), "Add tag")
        compare(TestSupport.accessibleName(findChild(chips(owner.field)[0], "removeButton")), "Remove qt")
    }

    function test_suggestionsWhileTyping() {
        var owner = makeOwnerWithLibrary(["talks"])
        var field = owner.field
        compare(suggestionsShown(field), [])
        typeText("l")
        // Starting with the text first, then containing it; most used first; chips left out.
        compare(suggestionsShown(field), ["learning 1", "machine-learning 3", "Machine learning 2", "deep-learning 1"])
        typeText("EARN")
        compare(suggestionsShown(field).length, 4)
        typeText("ing")
        compare(suggestionsShown(field), ["learning 1", "machine-learning 3", "Machine learning 2", "deep-learning 1"])
        typeText("x")
        compare(suggestionsShown(field), [])
        // Without a library (no appState) nothing is offered.
        var plain = makeOwner([])
        mouseClick(plain.field.input)
        typeText("l")
        compare(suggestionsShown(plain.field), [])
    }

    // Each row: keys pressed after typing "ma"; the tags afterwards, and whether the list is still open.
    function test_keyboard_data() {
        return [
            { tag: "Enter without a highlight commits the text", keys: [Qt.Key_Return], tags: ["ma"], open: false },
            { tag: "Down then Enter takes the first", keys: [Qt.Key_Down, Qt.Key_Return], tags: ["machine-learning"], open: false },
            { tag: "Down twice then Tab takes the second", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Tab], tags: ["Machine learning"], open: false },
            { tag: "keypad Enter takes it too", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Enter], tags: ["mac"], open: false },
            { tag: "Down stops at the last", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return], tags: ["mac"], open: false },
            { tag: "Up back to the typed text", keys: [Qt.Key_Down, Qt.Key_Up, Qt.Key_Return], tags: ["ma"], open: false },
            { tag: "Escape closes only the list", keys: [Qt.Key_Down, Qt.Key_Escape], tags: [], open: false },
            { tag: "Escape then Down opens it again", keys: [Qt.Key_Escape, Qt.Key_Down], tags: [], open: true },
            { tag: "Escape, Down, Enter takes the first", keys: [Qt.Key_Escape, Qt.Key_Down, Qt.Key_Return], tags: ["machine-learning"], open: false },
        ]
    }
    function test_keyboard(data) {
        var owner = makeOwnerWithLibrary([])
        var field = owner.field
        typeText("ma")
        compare(suggestionsShown(field), ["machine-learning 3", "Machine learning 2", "mac 1"])
        for (var i = 0; i < data.keys.length; ++i)
            keyClick(data.keys[i])
        compare(owner.tags, data.tags)
        compare(field.suggestionsOpen, data.open)
        verify(field.input.activeFocus) // Tab taking a suggestion does not move on
        if (data.tags.length === 0)
            compare(field.input.text, "ma")
        else
            compare(field.input.text, "")
    }

    // A comma still commits exactly what was typed, whatever is highlighted.
    function test_commaCommitsTheTypedText() {
        var owner = makeOwnerWithLibrary([])
        typeText("mac")
        keyClick(Qt.Key_Down)
        typeText("h,")
        compare(owner.tags, ["mach"])
        compare(owner.field.suggestionsOpen, false)
    }

    // Tab without a highlight moves on, as it always did.
    function test_tabWithoutHighlightMovesOn() {
        var owner = makeOwnerWithLibrary(["talks"])
        typeText("ma")
        verify(owner.field.suggestionsOpen)
        keyClick(Qt.Key_Tab)
        verify(!owner.field.input.activeFocus)
        compare(owner.tags, ["talks"])
        compare(owner.reports.length, 0)
        compare(owner.field.suggestionsOpen, false)
    }

    function test_clickTakesASuggestion() {
        var owner = makeOwnerWithLibrary(["mac"])
        typeText("learn")
        var entry = suggestionEntry(owner.field, "deep-learning")
        verify(entry)
        mouseClick(entry)
        compare(owner.reports, [["mac", "deep-learning"]])
        compare(owner.field.input.text, "")
        verify(owner.field.input.activeFocus)
        typeText("m")
        // The taken tag is on the chip row now and is not offered again.
        compare(suggestionsShown(owner.field), ["machine-learning 3", "Machine learning 2"])
    }

    function test_suggestionsAreAnnounced() {
        var owner = makeOwnerWithLibrary([])
        typeText("mac")
        compare(TestSupport.accessibleName(owner.field.suggestionList.contentItem), "Tag suggestions")
        var entry = suggestionEntry(owner.field, "mac")
        compare(TestSupport.accessibleName(entry), "mac, used 1 time")
        verify(TestSupport.accessibleTreeHas(owner.field.input, "machine-learning, used 3 times"))
        // The highlighted entry is told through the input, which keeps the keys.
        keyClick(Qt.Key_Down)
        compare(owner.field.input.Accessible.description, "machine-learning, used 3 times")
        verify(TestSupport.accessiblePress(entry))
        compare(owner.tags, ["mac"])
    }
}
