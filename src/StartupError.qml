// Shown instead of the home screen when the library cannot be loaded at start (a file that is not a
// database, a folder that cannot be made). `message` names the file and the reason. Closing it ends the program with a non-zero exit code.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets

ApplicationWindow {
    id: window
    required property string message

    width: 600
    height: 300
    minimumWidth: 420
    minimumHeight: 220
    visible: true
    title: "Nookmark"
    color: Theme.scaffold

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16
        RowLayout {
            spacing: 12
            Icon { name: "error_outline"; size: 32; color: Theme.error }
            Text {
                Layout.fillWidth: true
                text: "Nookmark could not start"
                textFormat: Text.PlainText
                font: Theme.titleLarge
                color: Theme.onSurface
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        // Selectable, so the file's path can be copied to find it.
        TextEdit {
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: window.message
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
            selectionColor: Theme.withAlpha(Theme.accent, 0.4)
            selectedTextColor: Theme.onSurface
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppButton {
            Layout.alignment: Qt.AlignRight
            text: "Quit"
            onClicked: window.close()
        }
    }
}
