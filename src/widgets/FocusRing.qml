// The visible keyboard-focus frame. Put it inside a control's background:
//   background: Rectangle { ...; FocusRing { target: control; radius: parent.radius } }
// Shown only when focus came from the keyboard (visualFocus), as users expect.
import QtQuick
import Nookmark.Theme

Rectangle {
    // A Control, or a card-like Item that declares its own visualFocus: no common type offers it.
    property var target: null
    anchors.fill: parent
    anchors.margins: -3
    color: Theme.transparent
    border.width: 2
    border.color: Theme.accent
    radius: 8
    visible: target !== null && target.visualFocus === true
}
