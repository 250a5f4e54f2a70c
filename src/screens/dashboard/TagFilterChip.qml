// The tag the dashboard is narrowed to, as a chip "#{tag}" beside the item count; shown only while
// a tag filter is on. Its close button, or Backspace or Escape while it has the keys, takes the
// filter off.
import QtQuick
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Widgets

FocusScope {
    id: chip
    required property AppState appState
    readonly property string tag: appState.tagFilter
    readonly property bool visualFocus: activeFocus
    // A long tag is cut with an ellipsis here.
    property real maximumLabelWidth: 200

    function clear() { chip.appState.setTagFilter("") }

    visible: tag.length > 0
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 32
    activeFocusOnTab: visible

    Accessible.role: Accessible.Button
    Accessible.name: "#" + chip.tag
    Accessible.description: "Tag filter. Press Backspace to remove it"
    Accessible.onPressAction: chip.clear()
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Escape || event.key === Qt.Key_Delete) {
            chip.clear()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.chipRadius
        color: Theme.withAlpha(Theme.primary, 0.18)
        border.width: 1
        border.color: Theme.withAlpha(Theme.primary, 0.7)
        FocusRing { target: chip; radius: Theme.chipRadius + 3 }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text {
            objectName: "tagFilterLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.maximumLabelWidth)
            text: "#" + chip.tag
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.labelLarge
            color: Theme.primary
        }
        Pressable {
            id: closeButton
            objectName: "tagFilterClose"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 18
            implicitHeight: 18
            // The chip itself takes the keys; the button is for the mouse.
            focusPolicy: Qt.NoFocus
            tooltip: "Remove tag filter"
            onClicked: chip.clear()
            contentItem: Icon { name: "close"; size: 16; color: Theme.primary }
        }
    }
}
