// "Reset All Data": the typed confirmation before every reference is deleted. The field takes the
// focus; "Reset" (always enabled, red) and Enter answer with the field's text, which the state
// checks; "Cancel" or any other way of closing answers with nothing.
import QtQuick
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog
    readonly property alias confirmField: confirmField

    title: "Reset All Data"
    acceptText: "Reset"
    destructive: true
    answer: confirmField.text
    initialFocus: confirmField

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: "This will permanently delete ALL your references.\n\nType DELETE to confirm:"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppTextField {
            id: confirmField
            objectName: "resetConfirmField"
            Layout.fillWidth: true
            placeholderText: "DELETE"
            inputMethodHints: Qt.ImhNoPredictiveText
            onAccepted: dialog.accept()
        }
    }

    onAboutToShow: confirmField.text = ""
}
