// The whole window as a drop target for links: while a drag hovers, a frame and a line show where
// to drop; a drop is handed on as `linkDropped(urls, text)` (the home screen decides what it holds).
import QtQuick
import Nookmark.Theme

DropArea {
    id: area
    signal linkDropped(var urls, string text)

    onDropped: function(drop) {
        area.linkDropped(drop.urls, drop.hasText ? drop.text : "")
        drop.accept(Qt.CopyAction)
    }

    Rectangle {
        objectName: "dropHint"
        anchors.fill: parent
        anchors.margins: 8
        visible: area.containsDrag
        z: 1000
        radius: 16
        color: Theme.withAlpha(Theme.accent, 0.08)
        border.color: Theme.accent
        border.width: 2

        Rectangle {
            anchors.centerIn: parent
            width: hint.implicitWidth + 48
            height: hint.implicitHeight + 24
            radius: height / 2
            color: Theme.accent

            Text {
                id: hint
                anchors.centerIn: parent
                text: "Drop a link to add it"
                textFormat: Text.PlainText
                color: Theme.onAccent
                font: Theme.titleMedium
            }
        }
    }
}
