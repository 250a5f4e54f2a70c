// Shown instead of the home screen when the library cannot be loaded at start (a file that is not a
// database, a folder that cannot be made). `message` names the file and the reason. When there is a
// backup, "Restore the newest backup" (its date and count in `newestBackup`) sets the damaged file
// aside and starts again from the backup. Closing it ends the program with a non-zero exit code.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets

ApplicationWindow {
    id: window
    required property string message
    // "{date} · {n} references" of the newest backup; empty when there is none.
    property string newestBackup
    property bool restoring: false
    property string restoreFailure
    signal restoreRequested()

    width: 600
    height: 340
    minimumWidth: 420
    minimumHeight: 240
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
            text: window.restoreFailure.length > 0 ? window.message + "\n\n" + window.restoreFailure : window.message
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
        Text {
            objectName: "newestBackupText"
            Layout.fillWidth: true
            visible: window.newestBackup.length > 0
            text: "Newest backup: " + window.newestBackup
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.onSurface
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            AppButton {
                objectName: "restoreNewestButton"
                visible: window.newestBackup.length > 0
                enabled: !window.restoring
                variant: "outlined"
                text: "Restore the newest backup"
                onClicked: {
                    window.restoring = true
                    window.restoreFailure = ""
                    window.restoreRequested()
                }
            }
            AppButton {
                text: "Quit"
                enabled: !window.restoring
                onClicked: window.close()
            }
        }
    }
}
