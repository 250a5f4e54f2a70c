// A round button showing one glyph, with a tooltip that is also its accessible name.
//   IconButton { iconName: "search"; tooltip: "Search"; onClicked: state._activateSearch() }
// Keyboard: Tab to focus, Space or Enter to press. Screen readers can press it (Press action).
import QtQuick
import QtQuick.Controls
import Nookmark.Theme

AbstractButton {
    id: control
    property string iconName
    property string tooltip
    property color iconColor: Theme.onSurfaceVariant
    property real iconSize: 24
    // Filled square look (e.g. the app bar's add button): set fillColor, and radius if wanted.
    property color fillColor: "transparent"
    property real radius: width / 2

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: control.tooltip
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    ToolTip.visible: control.hovered && control.tooltip.length > 0
    ToolTip.text: control.tooltip
    ToolTip.delay: 500

    background: Rectangle {
        radius: control.radius
        color: control.fillColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.iconColor
            opacity: !control.enabled ? 0 : control.down ? 0.16 : control.hovered ? 0.08 : 0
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
