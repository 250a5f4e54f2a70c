// The line under the link field when the link is already in the library: its title, and a button
// that opens that reference for editing instead of this page. Saving is never held back by it.
//   DuplicateHint { appState: page.appState; url: state.urlText; exceptId: …; onEditRequested: … }
import QtQuick
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens

RowLayout {
    id: hint
    required property AppState appState
    property string url
    property string exceptId
    readonly property alias text: line.text
    readonly property alias editButton: editButton
    signal editRequested(var reference)

    visible: lookup.found
    spacing: 8
    Layout.topMargin: 6

    DuplicateUrlHint {
        id: lookup
        appState: hint.appState
        url: hint.url
        exceptId: hint.exceptId
    }

    Icon {
        name: "info"
        size: 16
        color: Theme.accent
    }
    Text {
        id: line
        objectName: "duplicateHintText"
        Layout.fillWidth: true
        text: lookup.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.bodySmall
        color: Theme.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    AppButton {
        id: editButton
        objectName: "editDuplicateButton"
        variant: "text"
        color: Theme.accent
        text: "Edit it instead"
        onClicked: hint.editRequested(lookup.reference)
    }
}
