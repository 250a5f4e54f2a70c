// A round button showing one glyph, with a tooltip that is also its accessible name.
//   IconButton { iconName: "search"; tooltip: "Search"; onClicked: state._activateSearch() }
// Keyboard: Tab to focus, Space or Enter to press. Screen readers can press it (Press action).
import QtQuick
import Nookmark.Theme

Pressable {
    id: control
    property string iconName
    property color iconColor: Theme.onSurfaceVariant
    property real iconSize: 24
    // Filled square look (e.g. the app bar's add button): set fillColor, and radius if wanted.
    property color fillColor: Theme.transparent
    property real radius: width / 2

    implicitWidth: 40
    implicitHeight: 40

    background: Rectangle {
        radius: control.radius
        color: control.fillColor
        StateLayer {
            target: control
            radius: parent.radius
            color: control.iconColor
        }
        FocusRing { target: control; radius: control.radius + 3 }
    }
    contentItem: Icon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
        opacity: control.enabled ? 1 : 0.38
    }
}
