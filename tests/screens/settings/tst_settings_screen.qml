import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "SettingsScreen"
    width: 900
    height: 1400
    visible: true
    when: windowShown

    Component {
        id: screenComponent
        SettingsScreen { anchors.fill: parent }
    }

    property var appState
    property var screen

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(true)
        screen = createTemporaryObject(screenComponent, testCase, { appState: appState })
        waitForRendering(screen)
    }
    function cleanup() {
        if (screen && screen.resetDialog.visible)
            screen.resetDialog.close()
        tryVerify(function() {
            var s = screen.screenState
            return !s.exporting && !s.importing && !s.writingTemplate && !s.resetting
        }, 10000)
    }

    function tile(name) { return findChild(screen, name) }
    function text(item, name) { return findChild(item, name).text }
    function typeText(value) {
        for (var i = 0; i < value.length; ++i)
            keyClick(value[i])
    }

    function test_tilesInOrder() {
        var expected = [
            ["darkModeTile", "Dark Mode", "Dark theme active"],
            ["exportTile", "Export to CSV", "Download all 3 references"],
            ["importTile", "Import from CSV", "Add references from a spreadsheet file"],
            ["templateTile", "Download Template", "Get a blank CSV template for import"],
            ["databaseTile", "Local Database", "All data stored securely on this device"],
            ["resetTile", "Reset All Data", "Permanently delete all references"],
        ]
        var lastY = -1
        for (var i = 0; i < expected.length; ++i) {
            var t = tile(expected[i][0])
            compare(text(t, "title"), expected[i][1])
            compare(text(t, "subtitle"), expected[i][2])
            verify(t.mapToItem(screen, 0, 0).y > lastY, expected[i][0] + " below the one before")
            lastY = t.mapToItem(screen, 0, 0).y
        }
        compare(String(findChild(tile("resetTile"), "title").color).toUpperCase(), "#EF5350")
        compare(findChild(tile("databaseTile"), "activeChip").visible, true)
        verify(findChild(tile("exportTile"), "chevron").visible)
        verify(!findChild(tile("databaseTile"), "chevron").visible)
        verify(!findChild(tile("darkModeTile"), "chevron").visible)
    }

    function test_darkModeSwitchAndCountFollowTheState() {
        var darkTile = tile("darkModeTile")
        var toggle = findChild(darkTile, "darkModeSwitch")
        compare(toggle.checked, true)
        mouseClick(toggle)
        compare(appState.isDarkMode, false)
        compare(toggle.checked, false)
        compare(text(darkTile, "subtitle"), "Light theme active")
        compare(darkTile.iconName, "light_mode")
        appState.toggleDarkMode()
        compare(toggle.checked, true)
        compare(text(darkTile, "subtitle"), "Dark theme active")
        compare(darkTile.iconName, "dark_mode")

        TestSupport.addReferences(appState, [{ url: "https://x.example", title: "X" }])
        compare(text(tile("exportTile"), "subtitle"), "Download all 4 references")
    }

    function test_export_data() {
        return [
            { tag: "shared", accept: true, message: "Exported successfully" },
            { tag: "share refused", accept: false, message: "Exported to " },
        ]
    }
    function test_export(data) {
        TestSupport.setShareAccepts(data.accept)
        mouseClick(tile("exportTile"))
        tryVerify(function() { return Toast.text.startsWith(data.message) }, 10000)
        compare(TestSupport.sharedFiles().length, 1)
        if (!data.accept)
            compare(Toast.text, data.message + TestSupport.sharedFiles()[0])
    }

    function test_import_data() {
        return [
            { tag: "header only", content: "\uFEFFSl,URL,Title,Description,Category,Tags,Favourite\r\n",
              message: "Imported 0 references", total: 3 },
            { tag: "two rows", content: "URL,Title,Category\r\nhttps://a.example,A,Talks\r\nhttps://b.example,B,\r\n",
              message: "Imported 2 references", total: 5 },
            { tag: "cancelled", content: null, message: "Import cancelled or failed", total: 3 },
        ]
    }
    function test_import(data) {
        TestSupport.setPickedFile(data.content === null ? null : TestSupport.writeDocument("in.csv", data.content))
        mouseClick(tile("importTile"))
        tryCompare(Toast, "text", data.message, 10000)
        compare(appState.totalCount, data.total)
        compare(text(tile("exportTile"), "subtitle"), "Download all " + data.total + " references")
    }

    function test_importShowsProgressWhileItRuns() {
        var rows = ["URL,Title"]
        for (var i = 0; i < 3000; ++i)
            rows.push("https://example.com/" + i + ",Row " + i)
        TestSupport.setPickedFile(TestSupport.writeDocument("big.csv", rows.join("\r\n")))
        var busy = findChild(tile("importTile"), "busyIndicator")
        mouseClick(tile("importTile"))
        verify(busy.visible, "progress shown")
        verify(!findChild(tile("importTile"), "chevron").visible)
        // The rest of the tab stays usable meanwhile.
        mouseClick(findChild(tile("darkModeTile"), "darkModeSwitch"))
        compare(appState.isDarkMode, false)
        tryCompare(Toast, "text", "Imported 3000 references", 20000)
        verify(!busy.visible)
        compare(appState.totalCount, 3003)
    }

    function test_template() {
        mouseClick(tile("templateTile"))
        tryVerify(function() { return Toast.text.indexOf("Template saved to ") === 0 }, 10000)
        verify(Toast.text.endsWith("/Nookmark_Template.csv"))
    }

    function test_resetDialog_data() {
        return [
            { tag: "small letters", typed: "delete", deleted: false },
            { tag: "space before", typed: " DELETE", deleted: false },
            { tag: "space after", typed: "DELETE ", deleted: false },
            { tag: "exact", typed: "DELETE", deleted: true },
            { tag: "exact, Enter", typed: "DELETE", deleted: true, enter: true },
        ]
    }
    function test_resetDialog(data) {
        mouseClick(tile("resetTile"))
        var dialog = screen.resetDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Reset All Data")
        compare(dialog.confirmField.placeholderText, "DELETE")
        compare(dialog.acceptButton.text, "Reset")
        compare(dialog.destructive, true)
        verify(TestSupport.accessibleTreeHas(screen, "This will permanently delete ALL your references.\n\nType DELETE to confirm:"))
        tryVerify(function() { return dialog.confirmField.activeFocus })
        compare(dialog.acceptButton.enabled, true)
        typeText(data.typed)
        if (data.enter)
            keyClick(Qt.Key_Return)
        else
            mouseClick(dialog.acceptButton)
        tryCompare(dialog, "visible", false)
        if (data.deleted) {
            tryCompare(Toast, "text", "All data deleted", 5000)
            compare(appState.totalCount, 0)
            compare(text(tile("exportTile"), "subtitle"), "Download all 0 references")
        } else {
            TestSupport.settle(appState)
            compare(appState.totalCount, 3)
            verify(!screen.screenState.resetting)
            verify(!Toast.shown, "no message")
        }
    }

    function test_resetCancelled() {
        mouseClick(tile("resetTile"))
        tryCompare(screen.resetDialog, "opened", true)
        typeText("DELETE")
        mouseClick(screen.resetDialog.cancelButton)
        tryCompare(screen.resetDialog, "visible", false)
        TestSupport.settle(appState)
        compare(appState.totalCount, 3)
        verify(!screen.screenState.resetting)
        verify(!Toast.shown)
    }

    function test_aboutCard() {
        var state = screen.screenState
        compare(text(findChild(screen, "developerRow"), "value"), state.developerName)
        verify(state.developerName.length > 0)
        verify(/^\+\d+ \d+$/.test(state.contactPhone), "international form: " + state.contactPhone)
        verify(/^[^@\s]+@[^@\s]+$/.test(state.contactEmail))
        for (var line of ["Nookmark App", "Version 1.0.0"])
            verify(TestSupport.accessibleTreeHas(screen, line), line + " reaches screen readers")

        // The About card is at the end of the page: scrolled into view, as a user would.
        var flickable = screen.flickable
        flickable.contentY = Math.max(0, flickable.contentHeight - flickable.height)
        waitForRendering(screen)
        mouseClick(findChild(screen, "developerRow"))
        compare(TestSupport.openedUrls(), [])
        mouseClick(findChild(screen, "phoneRow"))
        mouseClick(findChild(screen, "emailRow"))
        compare(TestSupport.openedUrls(), ["tel:" + state.contactPhone.replace(/ /g, ""),
                                           "mailto:" + state.contactEmail])
        verify(!Toast.shown)

        TestSupport.setUrlLauncherAccepts(false)
        mouseClick(findChild(screen, "emailRow"))
        compare(Toast.text, "Could not open mailto:" + state.contactEmail)
    }
}
