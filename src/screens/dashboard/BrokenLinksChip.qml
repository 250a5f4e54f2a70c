// The dashboard toolbar's chip while the last link check found broken links: "{n} broken"; it
// opens the "Broken links" page.
import QtQuick
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets

Pressable {
    id: chip
    required property AppState appState
    readonly property int count: appState.linkHealth.brokenCount

    visible: count > 0
    implicitHeight: 32
    implicitWidth: row.implicitWidth + 20
    tooltip: "Broken links"
    Accessible.description: count + " broken"
    onClicked: Navigation.push(Qt.resolvedUrl("../settings/BrokenLinksScreen.qml"), { appState: chip.appState })

    background: Rectangle {
        radius: Theme.chipRadius
        color: Theme.withAlpha(Theme.destructive, chip.down ? 0.24 : 0.14)
        border.width: 1
        border.color: Theme.withAlpha(Theme.destructive, 0.6)
        FocusRing { target: chip; radius: Theme.chipRadius + 3 }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "link_off"
                size: 16
                color: Theme.destructive
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.count + " broken"
                textFormat: Text.PlainText
                font: Theme.labelLarge
                color: Theme.onSurface
            }
        }
    }
}
