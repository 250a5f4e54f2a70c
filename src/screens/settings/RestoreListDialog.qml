// The backups to restore from, newest first, each with its date and number of references. A click
// or the arrow keys choose one; "Continue", Enter or a double click answer with its position.
import QtQuick
import QtQuick.Controls
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog
    // Maps with "date" and "countText" (BackupTilesState.backups).
    property var backups: []
    readonly property alias list: list

    title: "Restore from backup"
    acceptText: "Continue"
    acceptEnabled: list.currentIndex >= 0
    answer: list.currentIndex
    initialFocus: list

    onAboutToShow: list.currentIndex = -1

    ListView {
        id: list
        objectName: "backupList"
        width: dialog.availableWidth
        implicitHeight: Math.min(contentHeight, 320)
        height: implicitHeight
        clip: true
        model: dialog.backups
        currentIndex: -1
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Keys.onReturnPressed: if (dialog.acceptEnabled) dialog.accept()
        Keys.onEnterPressed: if (dialog.acceptEnabled) dialog.accept()
        Accessible.role: Accessible.List
        Accessible.name: "Backups"

        // Rows take no keys of their own: the list moves between them and Enter answers.
        delegate: Rectangle {
            id: row
            required property int index
            required property var modelData
            objectName: "backupRow" + index
            width: ListView.view.width
            implicitHeight: 56
            radius: 8
            color: row.ListView.isCurrentItem ? Theme.withAlpha(Theme.accent, 0.16)
                 : hover.hovered ? Theme.withAlpha(Theme.onSurface, 0.04) : Theme.transparent
            Accessible.role: Accessible.ListItem
            Accessible.name: row.modelData.date + ", " + row.modelData.countText
            Accessible.selected: row.ListView.isCurrentItem

            HoverHandler { id: hover }
            TapHandler {
                onTapped: list.currentIndex = row.index
                onDoubleTapped: {
                    list.currentIndex = row.index
                    dialog.accept()
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                width: parent.width - 24
                spacing: 2
                Text {
                    text: row.modelData.date
                    textFormat: Text.PlainText
                    font: Theme.withWeight(Theme.bodyLarge, Font.DemiBold)
                    color: Theme.onSurface
                }
                Text {
                    text: row.modelData.countText
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }
    }
}
