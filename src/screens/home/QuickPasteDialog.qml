// The "Quick Paste" dialog: asks for an address when the clipboard holds none. Shown for
// `request` (HomeScreenState.quickPasteDialog); "Go" or Enter answers with the text exactly as
// typed, "Cancel" or any other way of closing answers with nothing.
import QtQuick
import Nookmark.Widgets

RequestDialog {
    id: dialog
    readonly property alias input: input

    title: "Quick Paste"
    acceptText: "Go"
    answer: input.text
    initialFocus: input

    AppTextField {
        id: input
        objectName: "quickPasteInput"
        width: dialog.availableWidth
        iconName: "link"
        placeholderText: "https://…"
        label: "Address"
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: dialog.accept()
    }

    onAboutToShow: input.text = ""
}
