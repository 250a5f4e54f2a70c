// "New Category": the name field under its caption, capitalising each word as it is typed and taking
// the focus; the caption "Colour" and the colour picker starting at #6C63FF; "Cancel" and "Add"
// (always enabled).
// Shown for `request` (CategoryScreenState.newCategoryDialog); "Add" answers { name, color }.
import QtQuick
import QtQuick.Layouts
import Nookmark.Models
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog
    readonly property alias nameField: nameField
    readonly property alias picker: picker

    title: "New Category"
    acceptText: "Add"
    answer: ({ name: nameField.text, color: picker.color })
    initialFocus: nameField

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 0

        Text {
            Layout.bottomMargin: 6
            text: "Category name"
            textFormat: Text.PlainText
            font: Theme.labelLarge
            color: nameField.activeFocus ? Theme.primary : Theme.onSurfaceVariant
            Accessible.ignored: true
        }
        AppTextField {
            id: nameField
            objectName: "categoryNameField"
            Layout.fillWidth: true
            iconName: "category"
            label: "Category name"
            // A letter typed at the start of a word becomes a capital, as a word-capitalising
            // keyboard would do, also when it replaces a selection; pasted text is taken as it is.
            property string keyText
            Keys.onPressed: event => keyText = event.text
            onTextEdited: {
                var at = cursorPosition - 1
                var typed = at >= 0 ? text[at] : ""
                if (keyText.length === 1 && typed === keyText && (at === 0 || /\s/.test(text[at - 1]))) {
                    var upper = typed.toUpperCase()
                    if (upper !== typed) {
                        var position = cursorPosition
                        text = text.slice(0, at) + upper + text.slice(at + 1)
                        cursorPosition = position
                    }
                }
                keyText = ""
            }
            onAccepted: dialog.accept()
        }
        Text {
            Layout.topMargin: 20
            Layout.bottomMargin: 10
            text: "Colour"
            textFormat: Text.PlainText
            font: Theme.labelLarge
            color: Theme.onSurfaceVariant
        }
        ColorPicker {
            id: picker
            Layout.fillWidth: true
            areaHeight: 140
        }
    }

    onAboutToShow: {
        nameField.text = ""
        picker.setColor(CategoryPalette.newCategoryColor)
    }
}
