// "Delete Category": asks before a category that references use is deleted and its references move
// to "General". Shown for `request` (CategoryScreenState.deleteDialog); "Delete" answers true.
import QtQuick
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog
    property string message
    readonly property alias messageText: messageText

    title: "Delete Category"
    acceptText: "Delete"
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
