// Settings, Data Management: "Check links". A tap checks every link in the background; meanwhile a
// progress bar with "{done} of {total} checked" and Cancel show below the tile. While any link is
// broken, "Broken links" opens their list.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets

ColumnLayout {
    id: root
    required property AppState appState
    readonly property LinkHealth health: appState.linkHealth

    function openBrokenLinks() {
        return Navigation.push(Qt.resolvedUrl("BrokenLinksScreen.qml"), { appState: root.appState })
    }

    spacing: 6

    SettingTile {
        objectName: "checkLinksTile"
        Layout.fillWidth: true
        iconName: "link"
        accentColor: Theme.primary
        title: "Check links"
        subtitle: root.health.summary
        tappable: true
        busy: root.health.running
        // A second tap while a check runs changes nothing.
        onActivated: root.health.checkAll()
    }

    RowLayout {
        objectName: "linkCheckProgress"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 8
        visible: root.health.running
        spacing: 12
        ProgressBar {
            Layout.fillWidth: true
            from: 0
            to: Math.max(1, root.health.total)
            value: root.health.done
        }
        Text {
            objectName: "linkCheckProgressText"
            text: root.health.done + " of " + root.health.total + " checked"
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        AppButton {
            objectName: "linkCheckCancel"
            variant: "text"
            compact: true
            text: "Cancel"
            onClicked: root.health.cancel()
        }
    }

    AppButton {
        objectName: "brokenLinksButton"
        Layout.leftMargin: 8
        visible: root.health.brokenCount > 0
        variant: "text"
        compact: true
        iconName: "link_off"
        text: "Broken links (" + root.health.brokenCount + ")"
        color: Theme.destructive
        onClicked: root.openBrokenLinks()
    }
}
