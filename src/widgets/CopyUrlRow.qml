// A URL on one line (monospace, cut with an ellipsis) and a copy button that puts the whole URL
// on the clipboard and shows "URL copied" for 1 second: CopyUrlRow { url: model.url }
import QtQuick
import QtQuick.Layouts
import Nookmark.Models
import Nookmark.Platform
import Nookmark.Ui
import Nookmark.Theme

Rectangle {
    id: row
    property string url

    implicitHeight: 40
    implicitWidth: 240
    radius: 8
    color: Theme.withAlpha(Theme.onSurface, Theme.isDark ? 0.06 : 0.04)
    border.width: 1
    border.color: Theme.withAlpha(Theme.onSurface, 0.08)

    function copy() {
        PlatformBridge.copyText(row.url)
        Toast.show("URL copied", 1000)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 2
        spacing: 4
        Text {
            objectName: "urlText"
            Layout.fillWidth: true
            text: DisplayText.cut(row.url)
            font.family: Theme.monospaceFamily
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.NoWrap
            textFormat: Text.PlainText
        }
        IconButton {
            id: copyButton
            objectName: "copyButton"
            iconName: "content_copy"
            tooltip: "Copy URL"
            iconSize: 18
            implicitWidth: 36
            implicitHeight: 36
            onClicked: row.copy()
        }
    }
}
