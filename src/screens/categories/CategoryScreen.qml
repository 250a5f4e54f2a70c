// The category manager page: every category with its colour and count, a search over the names,
// and recolour, add and delete. Pushed with no properties; state and flows live in
// CategoryScreenState, which works on the database directly.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens

AppPage {
    id: page
    readonly property CategoryScreenState screenState: stateObject
    readonly property alias searchField: searchField
    readonly property alias list: list
    readonly property alias colorDialog: colorDialog
    readonly property alias newCategoryDialog: newCategoryDialog
    readonly property alias deleteDialog: deleteDialog

    title: "Categories"
    overlayOpen: colorDialog.visible || newCategoryDialog.visible || deleteDialog.visible
    scrollingContent: list

    CategoryScreenState {
        id: stateObject
        Component.onCompleted: load()
    }

    actions: [
        IconButton {
            objectName: "addCategoryButton"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            implicitWidth: 36
            implicitHeight: 36
            radius: 10
            fillColor: Theme.accent
            iconColor: Theme.onAccent
            iconName: "add"
            tooltip: "Add category"
            onClicked: stateObject.addCategory()
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 8

        AppTextField {
            id: searchField
            objectName: "categorySearchField"
            Layout.preferredWidth: Math.min(page.width - 32, 760)
            Layout.alignment: Qt.AlignHCenter
            iconName: "search"
            placeholderText: "Search categories…"
            label: "Search categories"
            rightPadding: Theme.inputPaddingHorizontal + (clearButton.visible ? 36 : 0)
            onTextChanged: stateObject.searchText = text

            IconButton {
                id: clearButton
                objectName: "clearCategorySearchButton"
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 36
                implicitHeight: 36
                iconSize: 20
                iconName: "close"
                tooltip: "Clear search"
                onClicked: { searchField.clear(); searchField.forceActiveFocus() }
            }
        }

        Text {
            objectName: "countLine"
            visible: !stateObject.loading && stateObject.loadError.length === 0
            Layout.preferredWidth: Math.min(page.width - 32, 760) - 8
            Layout.alignment: Qt.AlignHCenter
            text: stateObject.countLine
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: Theme.textMuted
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                running: stateObject.loading
                visible: running
            }

            Column {
                objectName: "loadError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 360)
                spacing: 12
                visible: !stateObject.loading && stateObject.loadError.length > 0
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "error_outline"
                    size: 40
                    color: Theme.textMuted
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: stateObject.loadError
                    textFormat: Text.PlainText
                    font: Theme.bodyLarge
                    color: Theme.textMuted
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                AppButton {
                    objectName: "retryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "outlined"
                    iconName: "refresh"
                    text: "Try again"
                    onClicked: stateObject.load()
                }
            }

            Text {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: !stateObject.loading && stateObject.loadError.length === 0
                         && stateObject.shownEntries.length === 0
                text: stateObject.emptyText
                textFormat: Text.PlainText
                font: Theme.bodyLarge
                color: Theme.withAlpha(Theme.textMuted, 0.7)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            ListView {
                id: list
                objectName: "categoryList"
                anchors.fill: parent
                visible: !stateObject.loading && stateObject.loadError.length === 0
                clip: true
                spacing: 8
                topMargin: 4
                bottomMargin: 24
                model: stateObject.shownEntries
                ScrollBar.vertical: ScrollBar {}
                delegate: CategoryCard {
                    required property var modelData
                    entry: modelData
                    width: Math.min(list.width - 32, 760)
                    x: (list.width - width) / 2
                    onPickColorRequested: stateObject.pickColor(modelData)
                    onDeleteRequested: stateObject.deleteCategory(modelData)
                }
            }
        }
    }

    CategoryColorDialog {
        id: colorDialog
        request: stateObject.colorDialog
        entry: stateObject.dialogEntry
    }
    NewCategoryDialog {
        id: newCategoryDialog
        request: stateObject.newCategoryDialog
    }
    DeleteCategoryDialog {
        id: deleteDialog
        request: stateObject.deleteDialog
        message: stateObject.deleteQuestion
    }
}
