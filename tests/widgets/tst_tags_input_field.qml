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
            readonly property alias field: field
            width: 500
            height: 200
            TagsInputField {
                id: field
                width: 480
                initialTags: owner.tags
                onChanged: function(tags) {
                    owner.reports.push(Array.from(tags))
                    owner.tags = tags
                }
            }
        }
    }

    function makeOwner(tags) {
        var owner = createTemporaryObject(ownerComponent, testCase, { tags: tags })
        waitForRendering(owner)
        return owner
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
}
