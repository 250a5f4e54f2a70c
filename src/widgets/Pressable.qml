// The base of the app's clickable controls. A press is `clicked`, whichever way it comes: the mouse,
// Space (the button's own), Enter or Return, or a screen reader's press action, which a disabled
// control refuses as it refuses clicks. Tab and clicks give it the keys. With a `tooltip`, the
// tooltip shows after a moment of hovering and is also the accessible name.
//   Pressable {
//       id: button
//       tooltip: "Sort"
//       onClicked: …
//       background: Rectangle {
//           radius: 8
//           StateLayer { target: button; radius: parent.radius; color: Theme.onSurface }
//           FocusRing { target: button; radius: parent.radius + 3 }
//       }
//   }
// Each control draws its own look; StateLayer shades hover and press, FocusRing shows the keys.
import QtQuick
import QtQuick.Controls

AbstractButton {
    id: control
    property string tooltip

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: control.tooltip.length > 0 ? control.tooltip : control.text
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    ToolTip.visible: control.hovered && control.tooltip.length > 0
    ToolTip.text: control.tooltip
    ToolTip.delay: 500
}
