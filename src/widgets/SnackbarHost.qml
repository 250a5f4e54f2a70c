// Draws the current Toast message floating at the bottom of the window. The root view holds the
// only one; screens show messages with Toast.show(text[, durationMs]) (4000 ms by default). A
// message with an action ("Undo") shows it as a button, also taken by Ctrl+Z while it shows when
// it takes a change back.
import QtQuick
import Nookmark.Models
import Nookmark.Ui
import Nookmark.Theme

Rectangle {
    id: bar
    property real bottomOffset: 16
    readonly property bool hasAction: Toast.shown && Toast.actionText.length > 0

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: bottomOffset
    width: Math.min(560, Math.max(280, message.implicitWidth + 32 + (action.visible ? action.width + 8 : 0)),
                    parent.width - 32)
    height: Math.max(48, message.implicitHeight + 28)
    radius: 8
    color: Theme.inverseSurface
    opacity: Toast.shown ? 1 : 0
    visible: opacity > 0
    z: 1000
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: Toast.text

    Text {
        id: message
        anchors.left: parent.left
        anchors.right: action.visible ? action.left : parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: action.visible ? 8 : 16
        verticalAlignment: Text.AlignVCenter
        text: DisplayText.cut(Toast.text)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.inverseOnSurface
        font: Theme.bodyMedium
    }

    AppButton {
        id: action
        objectName: "snackbarAction"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.hasAction
        variant: "text"
        compact: true
        color: Theme.inverseOnSurface
        text: Toast.actionText
        onClicked: Toast.triggerAction()
    }

    // Ctrl+Z takes the action while it shows; a focused text field keeps Ctrl+Z for its own typing.
    Shortcut {
        sequences: [StandardKey.Undo]
        context: Qt.ApplicationShortcut
        enabled: bar.hasAction && Toast.actionUndoes
        onActivated: Toast.triggerAction()
    }
}
