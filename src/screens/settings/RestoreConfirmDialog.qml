// "Restore from backup": asks before the library is replaced by the chosen backup ("Replace your
// library with the backup from {date}? ({n} references)"); "Restore" answers true.
import QtQuick
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog
    property string message
    readonly property alias messageText: messageText

    title: "Restore from backup"
    acceptText: "Restore"
    destructive: true

    Text {
        id: messageText
        width: dialog.availableWidth
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
