// One reference as an expandable card, as the dashboard and the favourites tab list it:
//   delegate: ReferenceCard { appState: view.appState; width: ListView.view.width }
// (`reference` comes from the list model's role of that name). Collapsed: star, source tile,
// title and description, category, "Open link", chevron. A tap on the header expands it, a long
// press edits. Keyboard: Space/Enter expands, Delete asks to delete, Ctrl+E edits.
// The card only asks for an edit (editRequested); the page that shows the list opens the edit page.
// With tagsClickable, a tag chip of the expanded card asks for the list of that tag (tagRequested).
// Flows live in ReferenceCardState; the expanded flag lives here, in the list's delegate.
import QtQuick
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Widgets

Item {
    id: card
    required property var reference
    required property AppState appState
    property bool expanded: false
    property bool tagsClickable: false
    readonly property alias cardState: cardState
    // The delete dialog, once it has been asked for.
    readonly property var deleteDialog: deleteDialogLoader.item

    // Asks the page that shows the card to open the edit page for `reference`.
    signal editRequested(var reference)
    // Asks the page to show the references that carry `tag`.
    signal tagRequested(string tag)

    // What the card lays out is cut to a card's measure; the URL stays whole for copying.
    readonly property string title: cardState.shownTitle
    readonly property string description: cardState.shownDescription
    readonly property string url: reference ? reference.url : ""
    readonly property string category: cardState.shownCategory
    readonly property bool isFavourite: reference ? reference.isFavourite : false
    readonly property var tagList: cardState.shownTags

    // A list shows another reference in the same card after a search or filter change: it starts
    // collapsed, as a card made for it would.
    readonly property string referenceId: reference ? reference.id : ""
    onReferenceIdChanged: card.expanded = false

    function toggle() { card.expanded = !card.expanded }
    function edit() { cardState._edit() }
    function askDelete() { cardState.remove() }
    function openLink() { cardState._openUrl() }

    // Only the keyboard (Tab, arrow keys in the list) gives the card focus.
    readonly property bool visualFocus: activeFocus
    activeFocusOnTab: true
    implicitHeight: column.implicitHeight + 20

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
        onEditRequested: function(reference) { card.editRequested(reference) }
    }

    // Made on first use, and then opens itself: most cards are never deleted, and a list builds
    // many cards.
    Connections {
        target: cardState.deleteConfirm
        function onRequested() { deleteDialogLoader.active = true }
    }
    Loader {
        id: deleteDialogLoader
        active: false
        sourceComponent: RequestDialog {
            objectName: "deleteDialog"
            request: cardState.deleteConfirm
            title: "Delete Reference"
            acceptText: "Delete"
            destructive: true
            Text {
                objectName: "deleteDialogBody"
                width: parent.width
                text: "Delete \"" + card.title + "\"?"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.onSurfaceVariant
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.cardBackground
        radius: Theme.cardRadius
        border.width: Theme.cardBorderWidth
        border.color: Theme.cardBorder
        FocusRing { target: card; radius: Theme.cardRadius + 3 }
    }

    // Plain items and anchors rather than controls and layouts: a list makes many cards at once.
    Column {
        id: column
        x: 12
        y: 10
        width: card.width - 24

        // The header: a tap anywhere that is not a button toggles, a long press edits.
        Item {
            id: header
            objectName: "cardHeader"
            width: parent.width
            height: Math.max(40, texts.implicitHeight)

            MouseArea {
                id: headerArea
                objectName: "headerArea"
                anchors.fill: parent
                onClicked: card.toggle()
                onPressAndHold: card.edit()
            }

            CardIconButton {
                id: star
                objectName: "starButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                tooltip: card.isFavourite ? "Remove from favourites" : "Add to favourites"
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: card.isFavourite
                onClicked: cardState.toggleFavourite()
                // The two stars cross-fade when the flag changes.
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

            SourceIcon {
                id: sourceIcon
                anchors.left: star.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                reference: card.reference
                size: 34
            }

            Column {
                id: texts
                anchors.left: sourceIcon.right
                anchors.leftMargin: 12
                anchors.right: badge.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "titleText"
                    width: parent.width
                    text: cardState.titleLines
                    textFormat: Text.PlainText
                    // A list lays out many of these at once, and shaping is most of what that costs.
                    font: Theme.withShaping(Theme.titleSmall, cardState.titleNeedsShaping)
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "descriptionLine"
                    width: parent.width
                    visible: card.description.length > 0
                    text: cardState.descriptionLine
                    textFormat: Text.PlainText
                    font: Theme.withShaping(Theme.bodySmall, cardState.descriptionNeedsShaping)
                    color: Theme.textMuted
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
            }

            CategoryBadge {
                id: badge
                objectName: "categoryBadge"
                anchors.right: openLink.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                label: card.category
                fontSize: 10
                color: cardState.categoryColor
            }

            CardIconButton {
                id: openLink
                objectName: "openLinkButton"
                anchors.right: chevron.left
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                iconName: "open_in_new"
                tooltip: "Open link"
                onClicked: card.openLink()
            }

            Icon {
                id: chevron
                objectName: "chevron"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: card.expanded ? "expand_less" : "expand_more"
                size: 22
                color: Theme.onSurfaceVariant
            }
        }

        Loader {
            id: details
            objectName: "details"
            width: parent.width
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
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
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
                            objectName: "tag_" + modelData
                            label: modelData
                            clickable: card.tagsClickable
                            clickDescription: "Show references tagged " + modelData
                            onClicked: card.tagRequested(modelData)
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
