import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

// The link check from the settings tab to the "Broken links" page. Every request of the tests'
// runner goes to a closed local port, so each web link here has no answer.
TestCase {
    id: testCase
    name: "LinkCheck"
    width: 900
    height: 1400
    visible: true
    when: windowShown

    Component {
        id: shellComponent
        StackView {
            id: stack
            property var appState
            anchors.fill: parent
            initialItem: SettingsScreen { appState: stack.appState }
            Component.onCompleted: Navigation.stack = stack
        }
    }

    property var appState
    property var shell

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(false)
        TestSupport.addReferences(appState, [
            { url: "https://example.com/away", title: "Away", createdAt: "2024-01-01T10:00:00.000" },
            { url: "mailto:someone@example.com", title: "Mail", createdAt: "2024-01-02T10:00:00.000" },
        ])
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
    }
    function cleanup() {
        appState.linkHealth.cancel()
        while (Navigation.depth > 1)
            Navigation.pop()
        tryCompare(Navigation.stack, "busy", false)
    }
    function item(parent, name) {
        var found = findChild(parent, name)
        verify(found, "no item " + name)
        return found
    }

    function test_checkThenListTheBroken() {
        var settings = shell.currentItem
        var tile = item(settings, "checkLinksTile")
        compare(item(tile, "subtitle").text, "Never checked")
        verify(!item(settings, "brokenLinksButton").visible)

        mouseClick(tile)
        verify(appState.linkHealth.running)
        verify(item(settings, "linkCheckProgress").visible)
        compare(item(settings, "linkCheckProgressText").text.match(/^\d of 2 checked$/) !== null, true)
        tryCompare(appState.linkHealth, "running", false, 20000)
        verify(!item(settings, "linkCheckProgress").visible)
        verify(/^Last checked .* · 2 broken$/.test(item(tile, "subtitle").text), item(tile, "subtitle").text)
        var button = item(settings, "brokenLinksButton")
        verify(button.visible)
        compare(button.text, "Broken links (2)")

        mouseClick(button)
        tryCompare(Navigation, "depth", 2)
        var page = Navigation.stack.currentItem
        tryCompare(Navigation.stack, "busy", false)
        var away = item(page, "broken_Away")
        var mail = item(page, "broken_Mail")
        compare(item(away, "reason").text, "No answer")
        compare(item(mail, "reason").text, "not a web link")

        // Open hands the link to the system; nothing is changed by the page itself.
        mouseClick(item(away, "openButton"))
        compare(TestSupport.openedUrls(), ["https://example.com/away"])
        compare(appState.totalCount, 2)

        // Check again runs for that one link only.
        mouseClick(item(mail, "checkAgainButton"))
        compare(appState.linkHealth.total, 1)
        tryCompare(appState.linkHealth, "running", false, 20000)
        compare(page.list.count, 2)

        // Delete asks first; the list follows the library.
        mail = item(page, "broken_Mail")
        mouseClick(item(mail, "deleteButton"))
        var dialog = null
        tryVerify(function() { dialog = findChild(mail, "deleteDialog"); return dialog !== null && dialog.opened })
        mouseClick(dialog.acceptButton)
        tryCompare(appState, "totalCount", 1)
        tryCompare(page.list, "count", 1)
    }

    // The dashboard's toolbar offers the list while anything is broken.
    function test_dashboardChip() {
        appState.linkHealth.checkAll()
        tryCompare(appState.linkHealth, "running", false, 20000)
        var dashboard = createTemporaryObject(dashboardComponent, testCase, { appState: appState })
        waitForRendering(dashboard)
        var chip = item(dashboard, "brokenLinksChip")
        verify(chip.visible)
        compare(chip.Accessible.description, "2 broken")
        mouseClick(chip)
        tryCompare(Navigation, "depth", 2)
        compare(Navigation.stack.currentItem.title, "Broken links")
    }

    Component {
        id: dashboardComponent
        DashboardScreen { width: 900; height: 700 }
    }
}
