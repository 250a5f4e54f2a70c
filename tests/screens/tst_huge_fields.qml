import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Widgets
import Nookmark.Screens
import Nookmark.Test

// A reference whose fields are far longer than a view can lay out: the card and the form show them
// cut, while copying the link still gives the whole of it.
TestCase {
    id: testCase
    name: "HugeFields"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component { id: editPage; AddEditScreen { } }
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
                    model: shell.appState.filtered
                    delegate: ReferenceCard {
                        width: ListView.view.width
                        appState: shell.appState
                        // As the page that shows the list does.
                        onEditRequested: function(reference) {
                            Navigation.push(editPage, { appState: shell.appState, reference: reference })
                        }
                    }
                }
                Component.onCompleted: Navigation.stack = stack
            }
        }
    }

    // Longer than any view shows: 50,000 characters.
    function huge(word) {
        return (word + " ").repeat(50000 / (word.length + 1))
    }
    // What a view may lay out of one field: a few thousand characters, a few hundred tags at most.
    readonly property int fewCharacters: 5000
    readonly property int fewTags: 200
    readonly property string hugeUrl: "https://example.com/" + "p".repeat(50000)
    property var appState
    property var shell

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(false)
        var tags = []
        for (var i = 0; i < 500; ++i)
            tags.push("tag" + i)
        TestSupport.addReferences(appState, [{ url: hugeUrl, title: huge("title"), description: huge("notes"),
                                               category: huge("category"), tags: tags.join(", ") }])
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
    }
    function cleanup() {
        while (Navigation.depth > 1)
            Navigation.pop()
        tryVerify(function() { return !Navigation.stack || !Navigation.stack.busy })
        Toast.hide()
    }
    function part(item, name) {
        var found = findChild(item, name)
        verify(found, "no " + name)
        return found
    }
    function verifyCut(text, what) {
        verify(text.length > 0 && text.length <= fewCharacters, what + " lays out " + text.length + " characters")
        compare(text[text.length - 1], "…", what + " does not show that it is cut")
    }

    function test_cardShowsFieldsCutAndCopiesTheWholeLink() {
        var card = shell.list.itemAtIndex(0)
        verify(card)
        mouseClick(part(card, "cardHeader"))
        tryVerify(function() { return part(card, "details").item !== null })
        verifyCut(part(card, "titleText").text, "the title")
        verifyCut(part(card, "descriptionLine").text, "the description line")
        verifyCut(part(card, "fullDescription").text, "the full description")
        verifyCut(part(part(card, "categoryBadge"), "label").text, "the category badge")
        verifyCut(part(card, "urlText").text, "the link")
        var chips = Array.prototype.filter.call(part(card, "tagRow").children, function(child) { return child.label !== undefined })
        verify(chips.length > 1 && chips.length <= fewTags, chips.length + " tag chips")
        compare(chips[chips.length - 1].label, "…")

        mouseClick(part(card, "copyButton"))
        compare(TestSupport.clipboardWrites(), [hugeUrl])
    }

    function test_formOpensWithFieldsCut() {
        var card = shell.list.itemAtIndex(0)
        card.forceActiveFocus()
        keyClick(Qt.Key_E, Qt.ControlModifier)
        tryVerify(function() { return Navigation.depth === 2 && !Navigation.stack.busy })
        var form = Navigation.stack.currentItem
        verifyCut(form.titleField.text, "the title field")
        verifyCut(form.descriptionField.text, "the description field")
        verifyCut(form.urlField.text, "the link field")
        verify(form.tagsField.tags.length > 0 && form.tagsField.tags.length <= fewTags, form.tagsField.tags.length + " tags")
    }
}
