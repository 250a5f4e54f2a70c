// The "Quick Paste" dialog: asks for an address when the clipboard holds none. Shown for
// `request` (HomeScreenState.quickPasteDialog); "Go" or Enter answers with the text exactly as
// typed, "Cancel" or any other way of closing answers with nothing.
import QtQuick
import Nookmark.Ui
import Nookmark.Widgets

AppDialog {
    id: dialog
    property DialogRequest request
    readonly property alias input: input

    title: "Quick Paste"
    acceptText: "Go"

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
    onOpened: input.forceActiveFocus()
    onAccepted: if (dialog.request) dialog.request.answer(input.text)
    onRejected: if (dialog.request) dialog.request.dismiss()
    onClosed: if (dialog.request && dialog.request.pending) dialog.request.dismiss()

    Connections {
        target: dialog.request
        function onRequested() { dialog.open() }
    }
}
