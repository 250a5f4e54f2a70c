// A switch in the app's look, drawn without shaders (the style's thumb needs one that the software
// renderer lacks).
//   AppSwitch { checked: appState.isDarkMode; Accessible.name: "Dark Mode"; onToggled: appState.toggleDarkMode() }
// Mouse, Space, Enter and screen readers (press or toggle action) all flip it and emit toggled.
import QtQuick
import QtQuick.Controls
import Nookmark.Theme

Switch {
    id: control

    function flip() {
        control.toggle()
        control.toggled()
    }

    Accessible.onPressAction: control.flip()
    Accessible.onToggleAction: control.flip()
    Keys.onReturnPressed: control.flip()
    Keys.onEnterPressed: control.flip()

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: Theme.outline
        Rectangle {
            readonly property real size: control.checked || control.down ? 24 : 16
            width: size
            height: size
            radius: size / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 4 : 8
            color: control.checked ? Theme.onAccent : Theme.outline
            Behavior on x { NumberAnimation { duration: 120 } }
        }
        FocusRing { target: control; radius: parent.radius + 3 }
    }
}
