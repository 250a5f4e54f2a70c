// One tag: TagChip { label: "qt" }                       (display only, reacts to nothing)
//          TagChip { label: "qt"; removable: true; onRemoveClicked: state.removeTag("qt") }
// With removable, a small cross follows the label; pressing it emits removeClicked.
import QtQuick
import Nookmark.Theme

Item {
    id: chip
    property string label
    property bool removable: false
    signal removeClicked()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 26

    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: Theme.chipRadius
        color: Theme.withAlpha(Theme.primary, 0.12)
        border.width: 1
        border.color: Theme.withAlpha(Theme.primary, 0.45)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font: Theme.labelMedium
            color: Theme.primary
        }
        Pressable {
            id: removeButton
            objectName: "removeButton"
            visible: chip.removable
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 16
            implicitHeight: 16
            Accessible.name: "Remove " + chip.label
            onClicked: chip.removeClicked()
            background: Item { FocusRing { target: removeButton; radius: 10 } }
            contentItem: Icon { name: "close"; size: 14; color: Theme.primary }
        }
    }
}
