// An opaque colour picker: a saturation/brightness area with a hue slider beside it and a hex field.
//   ColorPicker { id: picker }            picker.setColor(entry.color) to start; picker.color is the pick
// Mouse: press or drag in the area and on the slider. Keyboard: Tab to each part; arrows move by
// 1 %, with Shift by 10 %; Home/End on the slider. A typed six-digit hex moves area and slider.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets

ColumnLayout {
    id: picker
    readonly property color color: model.color
    readonly property string hex: model.hex
    property real areaHeight: 170
    readonly property alias area: area
    readonly property alias hueSlider: hueSlider
    readonly property alias hexField: hexField

    function setColor(value) {
        model.color = value
        hexField.text = model.hex
    }

    spacing: 14

    ColorPickerModel {
        id: model
        onChanged: if (!hexField.activeFocus) hexField.text = model.hex
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 14

        Control {
            id: area
            objectName: "colorArea"
            Layout.fillWidth: true
            Layout.preferredHeight: picker.areaHeight
            Layout.minimumWidth: 160
            focusPolicy: Qt.StrongFocus
            padding: 0

            Accessible.role: Accessible.Slider
            Accessible.name: "Saturation and brightness"

            function moveTo(x, y) {
                // The last pixel row and column reach the ends of the range.
                model.saturation = x / Math.max(1, width - 1)
                model.value = 1 - y / Math.max(1, height - 1)
            }
            function step(event) {
                return (event.modifiers & Qt.ShiftModifier) ? 0.1 : 0.01
            }
            Keys.onLeftPressed: function(event) { model.saturation -= step(event) }
            Keys.onRightPressed: function(event) { model.saturation += step(event) }
            Keys.onUpPressed: function(event) { model.value += step(event) }
            Keys.onDownPressed: function(event) { model.value -= step(event) }

            background: Rectangle {
                radius: 10
                color: model.hueColor
                Rectangle {
                    objectName: "saturationFade"
                    anchors.fill: parent
                    radius: parent.radius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: model.hsv(0, 0, 1, 1) }
                        GradientStop { position: 1; color: model.hsv(0, 0, 1, 0) }
                    }
                }
                Rectangle {
                    objectName: "valueFade"
                    anchors.fill: parent
                    radius: parent.radius
                    gradient: Gradient {
                        GradientStop { position: 0; color: model.hsv(0, 0, 0, 0) }
                        GradientStop { position: 1; color: model.hsv(0, 0, 0, 1) }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: Theme.transparent
                    border.width: 1
                    border.color: Theme.withAlpha(Theme.onSurface, 0.12)
                }
                FocusRing { target: area; radius: 13 }
            }

            // The thumb: the picked colour in a white ring with a dark edge, visible on any colour.
            Rectangle {
                objectName: "areaThumb"
                width: 20
                height: 20
                radius: 10
                x: model.saturation * area.width - width / 2
                y: (1 - model.value) * area.height - height / 2
                color: model.color
                border.width: 3
                border.color: Theme.pickerThumbRing
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -1
                    radius: width / 2
                    color: Theme.transparent
                    border.width: 1
                    border.color: Theme.pickerThumbEdge
                }
            }

            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: function(mouse) { area.forceActiveFocus(Qt.MouseFocusReason); area.moveTo(mouse.x, mouse.y) }
                onPositionChanged: function(mouse) { if (pressed) area.moveTo(mouse.x, mouse.y) }
            }
        }

        Control {
            id: hueSlider
            objectName: "hueSlider"
            Layout.preferredWidth: 24
            Layout.preferredHeight: picker.areaHeight
            focusPolicy: Qt.StrongFocus
            padding: 0

            Accessible.role: Accessible.Slider
            Accessible.name: "Hue"

            function moveTo(y) { model.hue = Math.min(y / Math.max(1, height - 1), 0.999) }
            function step(event) {
                return (event.modifiers & Qt.ShiftModifier) ? 0.1 : 0.01
            }
            Keys.onUpPressed: function(event) { model.hue = Math.max(0, model.hue - step(event)) }
            Keys.onDownPressed: function(event) { model.hue = Math.min(0.999, model.hue + step(event)) }
            Keys.onPressed: function(event) {
                if (event.key === Qt.Key_Home) { model.hue = 0; event.accepted = true }
                else if (event.key === Qt.Key_End) { model.hue = 0.999; event.accepted = true }
            }

            background: Rectangle {
                objectName: "hueStrip"
                radius: 12
                gradient: Gradient {
                    GradientStop { position: 0 / 6; color: model.hsv(0 / 6, 1, 1) }
                    GradientStop { position: 1 / 6; color: model.hsv(1 / 6, 1, 1) }
                    GradientStop { position: 2 / 6; color: model.hsv(2 / 6, 1, 1) }
                    GradientStop { position: 3 / 6; color: model.hsv(3 / 6, 1, 1) }
                    GradientStop { position: 4 / 6; color: model.hsv(4 / 6, 1, 1) }
                    GradientStop { position: 5 / 6; color: model.hsv(5 / 6, 1, 1) }
                    GradientStop { position: 1; color: model.hsv(1, 1, 1) }
                }
                FocusRing { target: hueSlider; radius: 15 }
            }

            Rectangle {
                objectName: "hueThumb"
                x: -3
                width: hueSlider.width + 6
                height: 10
                radius: 5
                y: model.hue * hueSlider.height - height / 2
                color: model.hueColor
                border.width: 3
                border.color: Theme.pickerThumbRing
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -1
                    radius: parent.radius + 1
                    color: Theme.transparent
                    border.width: 1
                    border.color: Theme.pickerThumbEdge
                }
            }

            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: function(mouse) { hueSlider.forceActiveFocus(Qt.MouseFocusReason); hueSlider.moveTo(mouse.y) }
                onPositionChanged: function(mouse) { if (pressed) hueSlider.moveTo(mouse.y) }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            objectName: "swatch"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: model.color
            border.width: 1
            border.color: Theme.withAlpha(Theme.onSurface, 0.16)
        }
        AppTextField {
            id: hexField
            objectName: "hexField"
            Layout.fillWidth: true
            label: "Hex colour"
            placeholderText: "#RRGGBB"
            font.family: Theme.monospaceFamily
            font.weight: Font.Bold
            maximumLength: 7
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            validator: RegularExpressionValidator { regularExpression: /#?[0-9A-Fa-f]{0,6}/ }
            onTextEdited: model.setHex(text)
            // An unfinished value goes back to the colour shown.
            onEditingFinished: text = model.hex
            onActiveFocusChanged: if (!activeFocus) text = model.hex
        }
    }

    Component.onCompleted: hexField.text = model.hex
}
