// Shown instead of the home screen when the library cannot be loaded at start. `message` names the
// file and the reason. Closing it ends the program with a non-zero exit code.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark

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
        Text {
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: window.message
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: Theme.onSurfaceVariant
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
