// Asks before the window closes while an import runs. Shown for `request`
// (CloseGuard.confirmDialog); "Quit" answers true, "Cancel" or any other way of closing nothing.
import QtQuick
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog

    title: "Import in progress"
    acceptText: "Quit"
    destructive: true

    Text {
        width: dialog.availableWidth
        text: "An import is still running. Quit anyway?"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
