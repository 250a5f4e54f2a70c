// One tag: TagChip { label: "qt" }                       (display only, reacts to nothing)
//          TagChip { label: "qt"; removable: true; onRemoveClicked: state.removeTag("qt") }
//          TagChip { label: "qt"; clickable: true; onClicked: … }  (a click, Enter or Space)
// With removable, a small cross follows the label; pressing it emits removeClicked.
import QtQuick
import Nookmark.Theme

Item {
    id: chip
    property string label
    property bool removable: false
    property bool clickable: false
    // What a screen reader is told a click does.
    property string clickDescription
    signal removeClicked()
    signal clicked()

    readonly property bool visualFocus: activeFocus && clickable
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 26
    activeFocusOnTab: clickable

    Accessible.role: clickable ? Accessible.Button : Accessible.StaticText
    Accessible.name: label
    Accessible.description: clickable ? clickDescription : ""
    Accessible.onPressAction: if (chip.clickable) chip.clicked()
    Keys.onReturnPressed: if (chip.clickable) chip.clicked()
    Keys.onEnterPressed: if (chip.clickable) chip.clicked()
    Keys.onSpacePressed: if (chip.clickable) chip.clicked()

    Rectangle {
        anchors.fill: parent
        radius: Theme.chipRadius
        color: Theme.withAlpha(Theme.primary, chipArea.containsMouse ? 0.2 : 0.12)
        border.width: 1
        border.color: Theme.withAlpha(Theme.primary, 0.45)
        FocusRing { target: chip; radius: Theme.chipRadius + 3 }
    }
    MouseArea {
        id: chipArea
        anchors.fill: parent
        enabled: chip.clickable
        hoverEnabled: chip.clickable
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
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
