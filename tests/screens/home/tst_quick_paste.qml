import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "QuickPaste"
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
        }
    }

    property var shell
    property var appState
    readonly property var dialog: shell ? shell.home.quickPasteDialog : null

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(false)
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
    }
    function cleanup() {
        if (dialog && dialog.visible)
            dialog.close()
        while (Navigation.depth > 1)
            Navigation.pop()
        tryCompare(Navigation, "depth", 1)
        tryCompare(Navigation.stack, "busy", false) // the pop transition has ended
    }

    function pressPaste() {
        mouseClick(findChild(shell.home, "pasteButton"))
    }
    function openedUrl() {
        return Navigation.depth === 2 ? Navigation.currentPage.initialUrl : null
    }

    function test_clipboardAddressOpensTheAddPageAtOnce_data() {
        return [
            { tag: "https with spaces around", clipboard: "  https://example.com/a?b=1 \n", url: "https://example.com/a?b=1" },
            { tag: "http", clipboard: "http://example.org", url: "http://example.org" },
        ]
    }
    function test_clipboardAddressOpensTheAddPageAtOnce(data) {
        TestSupport.setClipboardText(data.clipboard)
        pressPaste()
        compare(openedUrl(), data.url)
        compare(Navigation.currentPage.appState, appState)
        compare(Navigation.currentPage.reference, null)
        verify(!dialog.visible, "no dialog")
    }

    function test_otherClipboardsOpenTheDialogEmpty_data() {
        return [
            { tag: "scheme in capitals", clipboard: "HTTPS://EXAMPLE.COM" },
            { tag: "plain words", clipboard: "some notes" },
            { tag: "empty", clipboard: "" },
            { tag: "spaces", clipboard: "   " },
            { tag: "unreadable", clipboard: null },
        ]
    }
    function test_otherClipboardsOpenTheDialogEmpty(data) {
        if (data.clipboard === null)
            TestSupport.setClipboardUnreadable()
        else
            TestSupport.setClipboardText(data.clipboard)
        pressPaste()
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Quick Paste")
        compare(dialog.input.text, "", "clipboard text is not put into the input")
        compare(dialog.input.placeholderText, "https://…")
        tryVerify(function() { return dialog.input.activeFocus })
        compare(Navigation.depth, 1)
    }

    function test_dialogAnswers_data() {
        return [
            { tag: "Go", typed: "https://a.example/x", finish: "go", url: "https://a.example/x" },
            { tag: "Enter", typed: "https://a.example/x", finish: "enter", url: "https://a.example/x" },
            { tag: "word", typed: "notes", finish: "go", url: "notes" },
            { tag: "spaces only", typed: "   ", finish: "go", url: "   " },
            { tag: "Go on empty", typed: "", finish: "go", url: null },
            { tag: "Enter on empty", typed: "", finish: "enter", url: null },
            { tag: "Cancel", typed: "https://a.example/x", finish: "cancel", url: null },
            { tag: "Escape", typed: "https://a.example/x", finish: "escape", url: null },
        ]
    }
    function test_dialogAnswers(data) {
        TestSupport.setClipboardText("")
        pressPaste()
        tryCompare(dialog, "opened", true)
        tryVerify(function() { return dialog.input.activeFocus })
        for (var i = 0; i < data.typed.length; ++i)
            keyClick(data.typed[i])
        compare(dialog.input.text, data.typed)
        if (data.finish === "go")
            mouseClick(dialog.acceptButton)
        else if (data.finish === "enter")
            keyClick(Qt.Key_Return)
        else if (data.finish === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(dialog.cancelButton)
        tryCompare(dialog, "visible", false)
        compare(openedUrl(), data.url)
        verify(!shell.home.homeState.quickPasteDialog.pending)
    }

    function test_dialogOpensEmptyEachTime() {
        TestSupport.setClipboardText("")
        pressPaste()
        tryCompare(dialog, "opened", true)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        pressPaste()
        tryCompare(dialog, "opened", true)
        compare(dialog.input.text, "")
    }
}
