// The whole window as a drop target for links and files: while a drag hovers, a frame and a line
// say what a drop will do (`hintText`, for the URLs in `hoveringUrls`); a drop is handed on as
// `dropReceived(urls, text)` (the home screen decides what it holds).
import QtQuick
import Nookmark.Theme

DropArea {
    id: area
    property var hoveringUrls: []
    property string hintText: "Drop a link to add it"
    signal dropReceived(var urls, string text)

    onEntered: function(drag) { area.hoveringUrls = drag.urls }
    onExited: area.hoveringUrls = []
    onDropped: function(drop) {
        area.hoveringUrls = []
        area.dropReceived(drop.urls, drop.hasText ? drop.text : "")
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
                objectName: "dropHintText"
                anchors.centerIn: parent
                text: area.hintText
                textFormat: Text.PlainText
                color: Theme.onAccent
                font: Theme.titleMedium
            }
        }
    }
}
