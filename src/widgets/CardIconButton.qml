// A light glyph button for places that are built by the hundred (list cards): the same keyboard,
// focus ring and screen-reader behaviour as IconButton without a full control behind it.
//   CardIconButton { iconName: "open_in_new"; tooltip: "Open link"; onClicked: ... }
// Put other content (e.g. cross-fading glyphs) inside it instead of iconName if needed.
import QtQuick
import QtQuick.Controls
import Nookmark.Theme

Item {
    id: button
    property string iconName
    property string tooltip
    property color iconColor: Theme.onSurfaceVariant
    property real iconSize: 18
    // Only the keyboard gives it focus, so focus is always visual focus.
    readonly property bool visualFocus: activeFocus
    default property alias content: extra.data
    signal clicked()

    implicitWidth: 32
    implicitHeight: 32
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: button.tooltip
    Accessible.focusable: true
    Accessible.onPressAction: if (button.enabled) button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    ToolTip.visible: area.containsMouse && button.tooltip.length > 0
    ToolTip.text: button.tooltip
    ToolTip.delay: 500

    StateLayer {
        radius: width / 2
        color: button.iconColor
        pressed: area.pressed
        hovered: area.containsMouse
    }
    FocusRing { target: button; radius: button.width / 2 + 3 }
    Icon {
        anchors.centerIn: parent
        visible: button.iconName.length > 0
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
    }
    Item {
        id: extra
        anchors.fill: parent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
