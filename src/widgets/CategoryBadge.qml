// A category label in its colour: CategoryBadge { label: "Tech"; color: appState.colorForCategory("Tech") }
// Upper case, bold, on a faint tint of the colour with a thin border of it.
import QtQuick
import Nookmark.Theme

Item {
    id: badge
    property string label
    property real fontSize: 10
    property color color: Theme.accent

    implicitWidth: text.implicitWidth + 12
    implicitHeight: Math.max(text.implicitHeight + 4, fontSize + 8)
    Rectangle {
        objectName: "box"
        anchors.fill: parent
        radius: 6
        color: Theme.withAlpha(badge.color, 0.15)
        border.width: 1
        border.color: badge.color
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Text {
        id: text
        objectName: "label"
        anchors.centerIn: parent
        text: badge.label.toUpperCase()
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: badge.fontSize
        font.weight: Font.Bold
        font.letterSpacing: 0.4
        color: badge.color
    }
}
