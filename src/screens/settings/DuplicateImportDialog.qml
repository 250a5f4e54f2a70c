// Asked once by an import whose file holds links already in the library: "Skip them" (the
// default, also Enter), "Import all", or "Cancel" (Escape, a click outside) to import nothing.
import QtQuick
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens

RequestDialog {
    id: dialog
    required property DuplicateImportQuestion question
    readonly property alias skipButton: skipButton
    readonly property alias importAllButton: importAllButton
    readonly property alias cancelButton: cancel

    request: dialog.question.request
    title: "Duplicates found"
    answer: "skip"
    initialFocus: skipButton

    Text {
        objectName: "duplicateMessage"
        width: dialog.availableWidth
        text: dialog.question.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24 + 20
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            anchors.topMargin: 4
            spacing: 8
            AppButton {
                id: cancel
                objectName: "duplicateCancelButton"
                variant: "text"
                text: "Cancel"
                color: Theme.accent
                onClicked: dialog.reject()
            }
            AppButton {
                id: importAllButton
                objectName: "importAllButton"
                variant: "text"
                text: "Import all"
                color: Theme.accent
                onClicked: {
                    dialog.answer = "all"
                    dialog.accept()
                }
            }
            AppButton {
                id: skipButton
                objectName: "skipDuplicatesButton"
                text: "Skip them"
                color: Theme.accent
                Keys.onReturnPressed: dialog.accept()
                Keys.onEnterPressed: dialog.accept()
                onClicked: dialog.accept()
            }
        }
    }

    onAboutToShow: dialog.answer = "skip"
}
