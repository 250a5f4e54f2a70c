// Draws the current Toast message floating at the bottom of the window. The root view holds the
// only one; screens show messages with Toast.show(text[, durationMs]) (4000 ms by default).
import QtQuick
import Nookmark.Models
import Nookmark.Ui
import Nookmark.Theme

Rectangle {
    id: bar
    property real bottomOffset: 16

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: bottomOffset
    width: Math.min(560, Math.max(280, message.implicitWidth + 32), parent.width - 32)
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
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        text: DisplayText.cut(Toast.text)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.inverseOnSurface
        font: Theme.bodyMedium
    }
}
