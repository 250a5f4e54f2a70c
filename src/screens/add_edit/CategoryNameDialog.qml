// The add/edit page's "New Category" dialog: one name field with the focus. Shown for `request`
// (AddEditScreenState.newCategoryDialog); "Add" or Enter answers with the text as typed, "Cancel"
// or any other way of closing answers with nothing.
import QtQuick
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets

AppDialog {
    id: dialog
    property DialogRequest request
    readonly property alias input: input

    title: "New Category"
    acceptText: "Add"

    Column {
        width: dialog.availableWidth
        spacing: 6
        Text {
            text: "Category name"
            textFormat: Text.PlainText
            font: Theme.labelLarge
            color: input.activeFocus ? Theme.primary : Theme.onSurfaceVariant
            Accessible.ignored: true
        }
        AppTextField {
            id: input
            objectName: "categoryNameInput"
            width: parent.width
            iconName: "label"
            label: "Category name"
            onAccepted: dialog.accept()
        }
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
