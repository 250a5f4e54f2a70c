// One reference as an expandable card, as the dashboard and the favourites tab list it:
//   delegate: ReferenceCard { appState: view.appState; width: ListView.view.width }
// (`reference` comes from the list model's role of that name). Collapsed: star, source tile,
// title and description, category, "Open link", chevron. A tap on the header expands it, a long
// press edits. Keyboard: Space/Enter expands, Delete asks to delete, Ctrl+E edits.
// Flows live in ReferenceCardState; the expanded flag lives here, in the list's delegate.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark

Control {
    id: card
    required property var reference
    required property AppState appState
    property bool expanded: false
    readonly property alias cardState: cardState
    // The delete dialog, once it has been asked for.
    readonly property var deleteDialog: deleteDialogLoader.item

    readonly property string title: reference ? reference.title : ""
    readonly property string description: reference ? reference.description : ""
    readonly property string url: reference ? reference.url : ""
    readonly property string category: reference ? reference.category : ""
    readonly property bool isFavourite: reference ? reference.isFavourite : false
    readonly property var tagList: reference ? reference.tagList : []

    function toggle() { card.expanded = !card.expanded }
    function edit() { cardState._edit() }
    function askDelete() { cardState.remove() }
    function openLink() { cardState._openUrl() }

    focusPolicy: Qt.StrongFocus
    padding: 12
    topPadding: 10
    bottomPadding: 10

    Accessible.role: Accessible.ListItem
    Accessible.name: card.title
    Accessible.description: card.expanded ? "Expanded" : "Collapsed"
    Accessible.onPressAction: card.toggle()

    Keys.onSpacePressed: card.toggle()
    Keys.onReturnPressed: card.toggle()
    Keys.onEnterPressed: card.toggle()
    Keys.onDeletePressed: card.askDelete()
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_E && (event.modifiers & Qt.ControlModifier)) {
            card.edit()
            event.accepted = true
        }
    }

    ReferenceCardState {
        id: cardState
        appState: card.appState
        reference: card.reference
        onEditRequested: function(reference) {
            Navigation.push(addEditPage, { appState: card.appState, reference: reference })
        }
    }
    Component { id: addEditPage; AddEditScreen {} }

    Connections {
        target: cardState.deleteConfirm
        function onRequested() {
            deleteDialogLoader.active = true
            deleteDialogLoader.item.open()
        }
    }
    // Made on first use: most cards are never deleted, and a list builds many cards.
    Loader {
        id: deleteDialogLoader
        active: false
        sourceComponent: AppDialog {
            objectName: "deleteDialog"
            title: "Delete Reference"
            acceptText: "Delete"
            destructive: true
            Text {
                objectName: "deleteDialogBody"
                width: parent.width
                text: "Delete \"" + card.title + "\"?"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
            onAccepted: cardState.deleteConfirm.answer(true)
            onRejected: cardState.deleteConfirm.dismiss()
            onClosed: if (cardState.deleteConfirm.pending) cardState.deleteConfirm.dismiss()
        }
    }

    background: Rectangle {
        color: Theme.cardBackground
        radius: Theme.cardRadius
        border.width: Theme.cardBorderWidth
        border.color: Theme.cardBorder
        FocusRing { target: card; radius: Theme.cardRadius + 3 }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // The header: a tap anywhere that is not a button toggles, a long press edits.
        Item {
            id: header
            objectName: "cardHeader"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight

            MouseArea {
                id: headerArea
                objectName: "headerArea"
                anchors.fill: parent
                onClicked: card.toggle()
                onPressAndHold: card.edit()
            }

            RowLayout {
                id: headerRow
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 10

                AbstractButton {
                    id: star
                    objectName: "starButton"
                    implicitWidth: 32
                    implicitHeight: 32
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: card.isFavourite ? "Remove from favourites" : "Add to favourites"
                    Accessible.checkable: true
                    Accessible.checked: card.isFavourite
                    Accessible.onPressAction: cardState.toggleFavourite()
                    Keys.onReturnPressed: cardState.toggleFavourite()
                    Keys.onEnterPressed: cardState.toggleFavourite()
                    onClicked: cardState.toggleFavourite()
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    ToolTip.delay: 500
                    hoverEnabled: true
                    background: Item { FocusRing { target: star; radius: 16 } }
                    // The two stars cross-fade when the flag changes.
                    contentItem: Item {
                        Icon {
                            objectName: "filledStar"
                            anchors.centerIn: parent
                            name: "star"
                            size: 22
                            color: Theme.favourite
                            opacity: card.isFavourite ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 200 } }
                        }
                        Icon {
                            objectName: "outlinedStar"
                            anchors.centerIn: parent
                            name: "star_outline"
                            size: 22
                            color: Theme.withAlpha(Theme.onSurfaceVariant, 0.55)
                            opacity: card.isFavourite ? 0 : 1
                            Behavior on opacity { NumberAnimation { duration: 200 } }
                        }
                    }
                }

                SourceIcon {
                    Layout.alignment: Qt.AlignVCenter
                    reference: card.reference
                    size: 34
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2
                    Text {
                        objectName: "titleText"
                        Layout.fillWidth: true
                        text: card.title
                        textFormat: Text.PlainText
                        font: Theme.titleSmall
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "descriptionLine"
                        Layout.fillWidth: true
                        visible: card.description.length > 0
                        text: card.description
                        textFormat: Text.PlainText
                        font: Theme.bodySmall
                        color: Theme.textMuted
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                }

                CategoryBadge {
                    objectName: "categoryBadge"
                    Layout.alignment: Qt.AlignVCenter
                    label: card.category
                    fontSize: 10
                    color: cardState.categoryColor
                }

                IconButton {
                    objectName: "openLinkButton"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 32
                    implicitHeight: 32
                    iconName: "open_in_new"
                    iconSize: 18
                    tooltip: "Open link"
                    onClicked: card.openLink()
                }

                Icon {
                    objectName: "chevron"
                    Layout.alignment: Qt.AlignVCenter
                    name: card.expanded ? "expand_less" : "expand_more"
                    size: 22
                    color: Theme.onSurfaceVariant
                }
            }
        }

        Loader {
            id: details
            objectName: "details"
            Layout.fillWidth: true
            active: card.expanded
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 10
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    implicitHeight: 1
                    color: Theme.divider
                }
                Text {
                    objectName: "fullDescription"
                    Layout.fillWidth: true
                    visible: card.description.length > 0
                    text: card.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium
                    color: Theme.onSurfaceVariant
                }
                Flow {
                    objectName: "tagRow"
                    Layout.fillWidth: true
                    visible: card.tagList.length > 0
                    spacing: 6
                    Repeater {
                        model: card.tagList
                        TagChip {
                            required property string modelData
                            label: modelData
                        }
                    }
                }
                CopyUrlRow {
                    Layout.fillWidth: true
                    url: card.url
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        objectName: "openButton"
                        Layout.fillWidth: true
                        text: "Open"
                        iconName: "open_in_new"
                        onClicked: card.openLink()
                    }
                    AppButton {
                        objectName: "editButton"
                        variant: "outlined"
                        text: "Edit"
                        iconName: "edit"
                        color: Theme.primary
                        onClicked: card.edit()
                    }
                    AppButton {
                        objectName: "deleteButton"
                        variant: "outlined"
                        text: "Delete"
                        iconName: "delete"
                        color: Theme.destructive
                        onClicked: card.askDelete()
                    }
                }
            }
        }
    }
}
