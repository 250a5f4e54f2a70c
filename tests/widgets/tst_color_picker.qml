import QtQuick
import QtTest
import Nookmark.Widgets
import Nookmark.Test

TestCase {
    id: testCase
    name: "ColorPicker"
    width: 500
    height: 400
    visible: true
    when: windowShown

    Component {
        id: pickerComponent
        ColorPicker { width: 400 }
    }

    property var picker

    function init() {
        picker = createTemporaryObject(pickerComponent, testCase)
        picker.setColor("#6C63FF")
        waitForRendering(picker)
    }

    function typeHex(text) {
        var field = picker.hexField
        mouseClick(field)
        tryVerify(function() { return field.activeFocus })
        field.selectAll()
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_typedHexMovesAreaAndSlider_data() {
        return [
            { tag: "with #", typed: "#FF0000", hex: "#FF0000" },
            { tag: "without #, small letters", typed: "00ff00", hex: "#00FF00" },
            { tag: "grey", typed: "#808080", hex: "#808080" },
        ]
    }
    function test_typedHexMovesAreaAndSlider(data) {
        var thumb = findChild(picker.area, "areaThumb")
        var hueThumb = findChild(picker.hueSlider, "hueThumb")
        var before = { x: thumb.x, y: thumb.y, hue: hueThumb.y }
        typeHex(data.typed)
        compare(picker.hex, data.hex)
        compare(String(picker.color).toUpperCase(), data.hex)
        verify(thumb.x !== before.x || thumb.y !== before.y, "area thumb moved")
        // Red sits at the top of the hue slider; a grey keeps the hue it had.
        if (data.hex === "#FF0000")
            compare(hueThumb.y + hueThumb.height / 2, 0)
        if (data.hex === "#808080")
            compare(hueThumb.y, before.hue)
        // Leaving the field keeps the value in its canonical form.
        keyClick(Qt.Key_Tab)
        compare(picker.hexField.text, data.hex)
    }

    function test_partialHexChangesNothingAndIsRestored() {
        typeHex("#12")
        compare(picker.hex, "#6C63FF")
        keyClick(Qt.Key_Return)
        compare(picker.hexField.text, "#6C63FF")
        // The validator keeps out what is not hexadecimal.
        typeHex("#GZ")
        verify(picker.hexField.text.indexOf("G") < 0 && picker.hexField.text.indexOf("Z") < 0)
    }

    function test_mouseInAreaSetsSaturationAndValue() {
        // Top-right corner: full saturation and value of the current hue.
        mousePress(picker.area, picker.area.width - 1, 0)
        mouseRelease(picker.area, picker.area.width - 1, 0)
        verify(picker.color.hsvSaturation > 0.98, "saturated")
        verify(picker.color.hsvValue > 0.99, "bright")
        // Bottom: black, and the field follows.
        mouseClick(picker.area, 10, picker.area.height - 1)
        compare(picker.hex, "#000000")
        compare(picker.hexField.text, "#000000")
        // Dragging back up from black keeps the hue.
        mouseDrag(picker.area, picker.area.width - 1, picker.area.height - 1, 0, -(picker.area.height - 1))
        verify(picker.color.hsvValue > 0.99 && picker.color.hsvSaturation > 0.98, "bright and saturated again")
        verify(Math.abs(picker.color.hsvHue - Qt.color("#6C63FF").hsvHue) < 0.01, "hue kept")
    }

    function test_mouseOnHueSlider() {
        mouseClick(picker.hueSlider, picker.hueSlider.width / 2, picker.hueSlider.height / 3)
        // A third of the way down is green.
        verify(Math.abs(picker.color.hsvHue - 1 / 3) < 0.02, "green hue, got " + picker.color.hsvHue)
        verify(picker.hexField.text !== "#6C63FF")
    }

    function test_keyboard() {
        picker.setColor("#808080")
        picker.area.forceActiveFocus(Qt.TabFocusReason)
        var saturation = picker.color.hsvSaturation
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        verify(picker.color.hsvSaturation > saturation + 0.05, "Shift+Right adds saturation")
        var value = picker.color.hsvValue
        keyClick(Qt.Key_Down)
        verify(picker.color.hsvValue < value, "Down darkens")

        keyClick(Qt.Key_Tab)
        verify(picker.hueSlider.activeFocus, "Tab reaches the hue slider")
        keyClick(Qt.Key_End)
        var hue = picker.color.hsvHue
        keyClick(Qt.Key_Up, Qt.ShiftModifier)
        verify(picker.color.hsvHue < hue, "Up moves the hue")
        keyClick(Qt.Key_Tab)
        verify(picker.hexField.activeFocus, "Tab reaches the hex field")
        compare(picker.hexField.text, picker.hex)
    }

    // The pure hues down the strip, and over the area a fade from white at the left and one to
    // black at the bottom.
    function test_drawnColours_data() {
        return [
            { tag: "hue strip", item: "hueStrip",
              colours: ["#ff0000", "#ffff00", "#00ff00", "#00ffff", "#0000ff", "#ff00ff", "#ff0000"] },
            { tag: "saturation fade", item: "saturationFade", colours: ["#ffffff", "#00ffffff"] },
            { tag: "value fade", item: "valueFade", colours: ["#00000000", "#000000"] },
        ]
    }
    function test_drawnColours(data) {
        var stops = findChild(picker, data.item).gradient.stops
        var colours = []
        for (var i = 0; i < stops.length; ++i)
            colours.push(String(stops[i].color))
        compare(colours, data.colours)
    }

    function test_accessibleNames() {
        compare(TestSupport.accessibleName(picker.area), "Saturation and brightness")
        compare(TestSupport.accessibleName(picker.hueSlider), "Hue")
        compare(TestSupport.accessibleName(picker.hexField), "Hex colour")
    }
}
