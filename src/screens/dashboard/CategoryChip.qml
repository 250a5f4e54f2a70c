// One chip of the category bar: a pill in the category's colour, filled while selected, with the
// reference count after the name (none for "All").
import QtQuick
import Nookmark.Models
import Nookmark.Theme
import Nookmark.Widgets

Pressable {
    id: chip
    property string name
    property color chipColor: Theme.primary
    property bool selected: false
    // Count text, or empty for no count.
    property string countText

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24

    // The button's own checked state is what screen readers are told (Quick Controls overrides
    // Accessible.checked with it); a press toggles it, so it is bound to the selection again.
    checkable: true
    checked: selected
    onToggled: checked = Qt.binding(function() { return chip.selected })

    Accessible.name: chip.countText.length > 0 ? chip.name + ", " + chip.countText : chip.name

    background: Rectangle {
        objectName: "chipBackground"
        radius: height / 2
        color: chip.selected ? chip.chipColor : Theme.withAlpha(chip.chipColor, 0.12)
        border.width: 1
        border.color: chip.selected ? chip.chipColor : Theme.withAlpha(chip.chipColor, 0.5)
        Behavior on color { ColorAnimation { duration: 150 } }
        Behavior on border.color { ColorAnimation { duration: 150 } }
        StateLayer {
            target: chip
            radius: parent.radius
            color: chip.selected ? Theme.onColorFill : chip.chipColor
            hoverOpacity: 0.07
            pressedOpacity: 0.14
        }
        FocusRing { target: chip; radius: height / 2 + 3 }
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Text {
                objectName: "chipName"
                anchors.verticalCenter: parent.verticalCenter
                text: DisplayText.cut(chip.name)
                textFormat: Text.PlainText
                font: Theme.labelLarge
                color: chip.selected ? Theme.onColorFill : chip.chipColor
            }
            Text {
                objectName: "chipCount"
                visible: chip.countText.length > 0
                anchors.verticalCenter: parent.verticalCenter
                text: chip.countText
                textFormat: Text.PlainText
                font: Theme.labelSmall
                color: chip.selected ? Theme.withAlpha(Theme.onColorFill, 0.85) : chip.chipColor
                opacity: chip.selected ? 1 : 0.8
            }
        }
    }
}
