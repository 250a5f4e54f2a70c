// An AppDialog that a screen state's DialogRequest opens and that answers it: the dialog itself
// holds only its content, what it answers with, and where the keys go when it has opened.
//   RequestDialog {
//       request: state.renameDialog
//       title: "Rename"; acceptText: "Save"
//       answer: nameField.text
//       initialFocus: nameField
//       AppTextField { id: nameField; width: parent.width; onAccepted: dialog.accept() }
//   }
// Accepting answers the request with `answer`; Cancel, Escape, a click outside or any other way of
// closing dismisses it. A dialog made after its request was raised (e.g. by a Loader on the
// request) opens at once.
import QtQuick
import Nookmark.Ui

AppDialog {
    id: dialog
    property DialogRequest request
    // What "accept" answers with, read when the dialog is accepted.
    property var answer: true
    // Takes the keys once the dialog has opened.
    property Item initialFocus: null

    onOpened: if (dialog.initialFocus) dialog.initialFocus.forceActiveFocus()
    onAccepted: if (dialog.request) dialog.request.answer(dialog.answer)
    onRejected: if (dialog.request) dialog.request.dismiss()
    onClosed: if (dialog.request && dialog.request.pending) dialog.request.dismiss()
    Component.onCompleted: if (dialog.request && dialog.request.pending) dialog.open()

    Connections {
        target: dialog.request
        function onRequested() { dialog.open() }
    }
}
