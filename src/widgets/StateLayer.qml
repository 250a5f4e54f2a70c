// The shade over a control while the pointer is on it or it is pressed, in the colour of what the
// control shows. Put it inside the control's background, under the FocusRing:
//   background: Rectangle { radius: 8; StateLayer { target: button; radius: parent.radius; color: … } }
// 8 % on hover and 16 % while pressed unless set otherwise; none while the control is disabled.
// For a plain Item, leave `target` empty and bind `pressed` and `hovered`.
import QtQuick
import QtQuick.Controls

Rectangle {
    property AbstractButton target: null
    property bool pressed: target !== null && target.down
    property bool hovered: target !== null && target.hovered
    property real hoverOpacity: 0.08
    property real pressedOpacity: 0.16

    anchors.fill: parent
    opacity: !enabled ? 0 : pressed ? pressedOpacity : hovered ? hoverOpacity : 0
}
