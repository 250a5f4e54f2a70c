// "Broken links": the references whose links the last check found broken, each with the reason
// and Open, Edit, Delete and "Check again". Nothing here changes a reference by itself. Pushed
// from the settings tile and from the dashboard's chip with { appState }.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets

AppPage {
    id: page
    required property AppState appState
    readonly property LinkHealth health: appState.linkHealth
    readonly property alias list: list

    title: "Broken links"

    function openEditPage(reference) {
        return Navigation.push(Qt.resolvedUrl("../add_edit/AddEditScreen.qml"),
                               { appState: page.appState, reference: reference })
    }

    Text {
        objectName: "brokenLinksEmpty"
        anchors.centerIn: parent
        visible: list.count === 0
        text: page.health.running ? page.health.done + " of " + page.health.total + " checked"
                                  : "No broken links"
        textFormat: Text.PlainText
        font: Theme.titleMedium
        color: Theme.textMuted
    }

    ListView {
        id: list
        objectName: "brokenLinksList"
        anchors.fill: parent
        topMargin: 16
        bottomMargin: 16
        spacing: 10
        clip: true
        model: page.health.broken
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row
            required property var modelData
            readonly property var reference: modelData.reference
            objectName: "broken_" + reference.title
            x: 16
            width: ListView.view.width - 32
            implicitHeight: rowColumn.implicitHeight + 24
            radius: Theme.cardRadius
            color: Theme.cardBackground
            border.width: Theme.cardBorderWidth
            border.color: Theme.cardBorder
            Accessible.role: Accessible.ListItem
            Accessible.name: rowState.shownTitle
            Accessible.description: row.modelData.reason

            ReferenceCardState {
                id: rowState
                appState: page.appState
                reference: row.reference
                onEditRequested: function(reference) { page.openEditPage(reference) }
            }
            Loader {
                id: deleteDialogLoader
                active: false
                sourceComponent: RequestDialog {
                    objectName: "deleteDialog"
                    request: rowState.deleteConfirm
                    title: "Delete Reference"
                    acceptText: "Delete"
                    destructive: true
                    Text {
                        width: parent.width
                        text: "Delete \"" + rowState.shownTitle + "\"?"
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodyMedium
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            Connections {
                target: rowState.deleteConfirm
                function onRequested() { deleteDialogLoader.active = true }
            }

            ColumnLayout {
                id: rowColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                Text {
                    Layout.fillWidth: true
                    text: rowState.shownTitle
                    textFormat: Text.PlainText
                    font: Theme.titleSmall
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: row.reference.url
                    textFormat: Text.PlainText
                    font: Theme.bodySmall
                    color: Theme.textMuted
                    elide: Text.ElideMiddle
                }
                Text {
                    objectName: "reason"
                    Layout.fillWidth: true
                    text: row.modelData.reason
                    textFormat: Text.PlainText
                    font: Theme.labelLarge
                    color: Theme.destructive
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        objectName: "openButton"
                        compact: true
                        text: "Open"
                        iconName: "open_in_new"
                        onClicked: rowState._openUrl()
                    }
                    AppButton {
                        objectName: "editButton"
                        compact: true
                        variant: "outlined"
                        text: "Edit"
                        iconName: "edit"
                        color: Theme.primary
                        onClicked: rowState._edit()
                    }
                    AppButton {
                        objectName: "deleteButton"
                        compact: true
                        variant: "outlined"
                        text: "Delete"
                        iconName: "delete"
                        color: Theme.destructive
                        onClicked: rowState.remove()
                    }
                    AppButton {
                        objectName: "checkAgainButton"
                        compact: true
                        variant: "tonal"
                        text: "Check again"
                        iconName: "refresh"
                        enabled: !page.health.running
                        onClicked: page.health.checkAgain(row.reference.id)
                    }
                }
            }
        }
    }
}
