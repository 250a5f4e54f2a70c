import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Ui
import Nookmark.Widgets
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "Widgets"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component { id: sourceIconComponent; SourceIcon {} }
    Component { id: copyRowComponent; CopyUrlRow { width: 300 } }
    Component { id: tagChipComponent; TagChip {} }
    Component { id: badgeComponent; CategoryBadge {} }
    Component { id: iconButtonComponent; IconButton {} }
    Component { id: appButtonComponent; AppButton { text: "Auto-fill" } }
    Component { id: categoryChipComponent; CategoryChip {} }
    Component { id: switchComponent; AppSwitch {} }
    Component { id: dialogComponent; AppDialog { title: "Delete Reference"; acceptText: "Delete" } }

    function init() {
        TestSupport.reset()
    }

    function test_sourceIcon_data() {
        return [
            { tag: "youtube", type: "youtube", glyph: "play_circle_filled", color: "#FF0000" },
            { tag: "maps", type: "maps", glyph: "place", color: "#34A853" },
            { tag: "wikipedia", type: "wikipedia", glyph: "menu_book", color: "#54A3FF" },
            { tag: "news", type: "news", glyph: "article", color: "#1A73E8" },
            { tag: "google", type: "google", glyph: "g_mobiledata", color: "#4285F4" },
            { tag: "image", type: "image", glyph: "image", color: "#EA4335" },
            { tag: "web", type: "web", glyph: "language", color: "#546E7A" },
            { tag: "capitals are another value", type: "YouTube", glyph: "language", color: "#546E7A" },
            { tag: "unknown value", type: "ftp", glyph: "language", color: "#546E7A" },
            { tag: "empty", type: "", glyph: "language", color: "#546E7A" },
        ]
    }
    function test_sourceIcon(data) {
        var icon = createTemporaryObject(sourceIconComponent, testCase, { sourceType: data.type })
        compare(icon.glyph, data.glyph)
        verify(Qt.colorEqual(icon.color, data.color), "background " + icon.color)
        compare(icon.width, 34)
        compare(icon.radius, 8.5)
        compare(findChild(icon, "glyph").size, 17)
    }

    function test_sourceIconReadsTheReference() {
        var icon = createTemporaryObject(sourceIconComponent, testCase, { reference: { sourceType: "maps" } })
        compare(icon.glyph, "place")
    }

    function test_copyUrlRowCopiesTheWholeLongUrl() {
        var url = "https://example.com/" + "very-long-path-segment/".repeat(40) + "?q=1&r=2#end"
        var row = createTemporaryObject(copyRowComponent, testCase, { url: url })
        waitForRendering(row)
        var text = findChild(row, "urlText")
        verify(text.truncated, "the URL is cut to one line")
        mouseClick(findChild(row, "copyButton"))
        compare(TestSupport.clipboardWrites(), [url])
        compare(Toast.text, "URL copied")
        compare(Toast.duration, 1000)
        verify(Toast.shown)
        tryVerify(function() { return !Toast.shown }, 3000)
    }

    function test_tagChipRemoveAction() {
        var chip = createTemporaryObject(tagChipComponent, testCase, { label: "speaking", removable: true })
        var spy = createTemporaryObject(signalSpyComponent, testCase, { target: chip, signalName: "removeClicked" })
        var cross = findChild(chip, "removeButton")
        verify(cross.visible)
        mouseClick(cross)
        compare(spy.count, 1)
        verify(TestSupport.accessiblePress(cross))
        compare(spy.count, 2)

        var plain = createTemporaryObject(tagChipComponent, testCase, { label: "speaking" })
        verify(!findChild(plain, "removeButton").visible)
    }

    function test_emptyCategoryBadgeKeepsItsBox() {
        var badge = createTemporaryObject(badgeComponent, testCase, { label: "", color: "#2DD4A0" })
        verify(badge.implicitWidth > 0 && badge.implicitHeight > 0)
        var box = findChild(badge, "box")
        compare(box.border.width, 1)
        verify(box.color.a > 0)
        var named = createTemporaryObject(badgeComponent, testCase, { label: "Research" })
        compare(findChild(named, "label").text, "RESEARCH")
    }

    // Every clickable control answers the same ways of pressing and tells screen readers its name.
    function test_pressablesAnswerEveryWayOfPressing_data() {
        return [
            { tag: "IconButton", component: iconButtonComponent, properties: { iconName: "search", tooltip: "Search" },
              name: "Search", signalName: "clicked" },
            { tag: "AppButton", component: appButtonComponent, properties: {}, name: "Auto-fill", signalName: "clicked" },
            { tag: "CategoryChip", component: categoryChipComponent, properties: { name: "Books", countText: "2" },
              name: "Books, 2", signalName: "clicked" },
            { tag: "TagChip cross", component: tagChipComponent, properties: { label: "qt", removable: true },
              part: "removeButton", name: "Remove qt", signalName: "removeClicked" },
        ]
    }
    function test_pressablesAnswerEveryWayOfPressing(data) {
        var control = createTemporaryObject(data.component, testCase, data.properties)
        var pressable = data.part ? findChild(control, data.part) : control
        var spy = createTemporaryObject(signalSpyComponent, testCase, { target: control, signalName: data.signalName })
        compare(TestSupport.accessibleName(pressable), data.name)
        verify(TestSupport.accessiblePress(pressable))
        compare(spy.count, 1)
        pressable.forceActiveFocus(Qt.TabFocusReason)
        var keys = [Qt.Key_Space, Qt.Key_Return, Qt.Key_Enter]
        for (var i = 0; i < keys.length; ++i) {
            keyClick(keys[i])
            compare(spy.count, i + 2, "key " + keys[i])
        }
        mouseClick(pressable)
        compare(spy.count, 5)
    }

    // A disabled button refuses a screen reader's press as it refuses a click.
    function test_disabledButtonsRefuseAccessiblePresses_data() {
        return [ { tag: "IconButton", component: iconButtonComponent },
                 { tag: "AppButton", component: appButtonComponent } ]
    }
    function test_disabledButtonsRefuseAccessiblePresses(data) {
        var button = createTemporaryObject(data.component, testCase, { enabled: false })
        var spy = createTemporaryObject(signalSpyComponent, testCase, { target: button, signalName: "clicked" })
        TestSupport.accessiblePress(button)
        mouseClick(button)
        compare(spy.count, 0)
        button.enabled = true
        verify(TestSupport.accessiblePress(button))
        compare(spy.count, 1)
    }

    function test_switchFlipsWithSpaceAndEnter() {
        var control = createTemporaryObject(switchComponent, testCase)
        var spy = createTemporaryObject(signalSpyComponent, testCase, { target: control, signalName: "toggled" })
        control.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        verify(control.checked)
        keyClick(Qt.Key_Return)
        verify(!control.checked)
        keyClick(Qt.Key_Enter)
        verify(control.checked)
        compare(spy.count, 3)
    }

    function test_destructiveDialog() {
        var dialog = createTemporaryObject(dialogComponent, testCase, { destructive: true })
        var accepted = createTemporaryObject(signalSpyComponent, testCase, { target: dialog, signalName: "accepted" })
        dialog.open()
        tryCompare(dialog, "opened", true)
        verify(Qt.colorEqual(dialog.acceptButton.color, "#EF5350"))
        mouseClick(dialog.acceptButton)
        compare(accepted.count, 1)
        tryCompare(dialog, "visible", false)
    }

    Component { id: signalSpyComponent; SignalSpy {} }
}
