// The add/edit page's "New Category" dialog: one name field with the focus. Shown for `request`
// (AddEditScreenState.newCategoryDialog); "Add" or Enter answers with the text as typed, "Cancel"
// or any other way of closing answers with nothing.
import QtQuick
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog
    readonly property alias input: input

    title: "New Category"
    acceptText: "Add"
    answer: input.text
    initialFocus: input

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
}
