// The add/edit page. Pushed with
//   { appState }                    add mode
//   { appState, initialUrl: url }   add mode, auto-filled from url after the first frame
//   { appState, reference: ref }    edit mode (ref: a Reference value)
// State and flows live in AddEditScreenState; the page closes itself when a save succeeded.
// Keys: Ctrl+S or Ctrl+Enter saves, Escape goes back (discarding what was entered).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Models
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens

AppPage {
    id: page
    required property AppState appState
    property var reference: null
    property var initialUrl: undefined

    readonly property AddEditScreenState editState: stateObject
    readonly property alias newCategoryDialog: newCategoryDialog
    readonly property alias urlField: urlField
    readonly property alias titleField: titleField
    readonly property alias descriptionField: descriptionField
    readonly property alias categoryBox: categoryBox
    readonly property alias tagsField: tagsField
    readonly property alias favouriteSwitch: favouriteSwitch
    readonly property alias saveButton: saveButton
    readonly property alias autoFillButton: autoFillButton
    readonly property alias pasteButton: pasteButton
    readonly property alias duplicateHint: duplicateHint
    title: stateObject.isEditing ? "Edit Reference" : "Add Reference"
    overlayOpen: newCategoryDialog.visible || categoryBox.popup.visible
    scrollingContent: flickable

    AddEditScreenState {
        id: stateObject
        appState: page.appState
        onCloseRequested: Navigation.pop()
    }
    Component.onCompleted: stateObject.start(page.reference, page.initialUrl, page)

    // This page gives way to the edit page of the reference that already has the link.
    function editInstead(reference) {
        const appState = page.appState
        Navigation.pop()
        Navigation.push(Qt.resolvedUrl("AddEditScreen.qml"), { appState: appState, reference: reference })
    }
    // Typing starts where the user most likely begins: the link when adding, the title when editing.
    StackView.onActivated: (stateObject.isEditing ? titleField : urlField).forceActiveFocus()

    actions: [
        IconButton {
            id: pasteButton
            objectName: "pasteAutoFillButton"
            visible: !stateObject.isEditing
            iconName: "content_paste"
            tooltip: "Paste & Auto-fill"
            iconColor: Theme.onSurface
            onClicked: stateObject.pasteAndParse()
        }
    ]

    Shortcut {
        sequences: ["Ctrl+S", "Ctrl+Return", "Ctrl+Enter"]
        enabled: page.shown && !page.overlayOpen
        onActivated: stateObject.save()
    }

    CategoryNameDialog {
        id: newCategoryDialog
        request: stateObject.newCategoryDialog
    }

    component Caption: Text {
        textFormat: Text.PlainText
        Layout.topMargin: 18
        Layout.bottomMargin: 8
        font: Theme.withWeight(Theme.labelLarge, Font.DemiBold)
        color: Theme.onSurface
        Accessible.ignored: true
    }
    component HelpLine: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 6
        font: Theme.bodySmall
        color: Theme.textMuted
        wrapMode: Text.WordWrap
    }
    component ErrorLine: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.leftMargin: Theme.inputPaddingHorizontal
        visible: text.length > 0
        font: Theme.bodySmall
        color: Theme.error
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: form
            width: Math.min(flickable.width - 32, 720)
            x: (flickable.width - width) / 2
            y: 8
            spacing: 0

            Caption { text: "URL" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                AppTextField {
                    id: urlField
                    objectName: "urlField"
                    Layout.fillWidth: true
                    iconName: "link"
                    label: "URL"
                    placeholderText: "https://…"
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    invalid: stateObject.urlError.length > 0
                    text: stateObject.urlText
                    onTextEdited: stateObject.urlText = text
                }
                AppButton {
                    id: autoFillButton
                    objectName: "autoFillButton"
                    readonly property real restWidth: 124
                    Layout.preferredWidth: Math.max(restWidth, implicitWidth)
                    Layout.preferredHeight: 48
                    variant: "tonal"
                    color: Theme.accent
                    enabled: !stateObject.busy
                    iconName: stateObject.busy ? "" : "auto_fix_high"
                    text: stateObject.busy ? "" : "Auto-fill"
                    Accessible.name: "Auto-fill"
                    Accessible.description: stateObject.busy ? "Filling in…" : ""
                    onClicked: {
                        // The button is disabled while busy and would drop the keyboard focus:
                        // keep it on the link, just before the button in Tab order.
                        if (activeFocus)
                            urlField.forceActiveFocus(Qt.TabFocusReason)
                        stateObject.parseLink()
                    }
                    BusyIndicator {
                        objectName: "autoFillProgress"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        visible: stateObject.busy
                        running: visible
                    }
                }
            }
            ErrorLine { objectName: "urlError"; text: stateObject.urlError }
            DuplicateHint {
                id: duplicateHint
                Layout.fillWidth: true
                appState: page.appState
                url: stateObject.urlText
                exceptId: page.reference ? page.reference.id : ""
                onEditRequested: (reference) => page.editInstead(reference)
            }
            HelpLine { text: "✦ Paste a link and tap Auto-fill to populate fields automatically" }

            Caption { text: "Title" }
            AppTextField {
                id: titleField
                objectName: "titleField"
                Layout.fillWidth: true
                iconName: "title"
                label: "Title"
                placeholderText: "e.g. Claude AI Tutorial for Beginners"
                invalid: stateObject.titleError.length > 0
                text: stateObject.titleText
                onTextEdited: stateObject.titleText = text
            }
            ErrorLine { objectName: "titleError"; text: stateObject.titleError }

            Caption { text: "Description" }
            ScrollView {
                id: descriptionScroll
                Layout.fillWidth: true
                // Three lines of text, then it scrolls.
                Layout.preferredHeight: descriptionField.topPadding + descriptionField.bottomPadding
                                        + 3 * fontMetrics.lineSpacing + 2
                FontMetrics { id: fontMetrics; font: Theme.bodyLarge }
                background: InputFrame {
                    focused: descriptionField.activeFocus
                    iconName: "notes"
                    iconY: Theme.inputPaddingVertical + (fontMetrics.lineSpacing - 20) / 2 // on the first line
                }
                TextArea {
                    id: descriptionField
                    objectName: "descriptionField"
                    leftPadding: Theme.inputPaddingHorizontal + 32
                    rightPadding: Theme.inputPaddingHorizontal
                    topPadding: Theme.inputPaddingVertical
                    bottomPadding: Theme.inputPaddingVertical
                    wrapMode: TextEdit.Wrap
                    font: Theme.bodyLarge
                    color: Theme.onSurface
                    placeholderText: "Briefly explain the content or why it matters…"
                    placeholderTextColor: Theme.onSurfaceVariant
                    selectionColor: Theme.withAlpha(Theme.accent, 0.4)
                    selectedTextColor: Theme.onSurface
                    selectByMouse: true
                    background: null
                    text: stateObject.descriptionText
                    onTextChanged: stateObject.descriptionText = text
                    // Tab moves on through the form instead of typing a tab character.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Description"
                }
            }

            Caption { text: "Category" }
            ComboBox {
                id: categoryBox
                objectName: "categoryBox"
                Layout.fillWidth: true
                implicitHeight: 48
                model: [...stateObject.categories, stateObject.newCategoryValue]
                currentIndex: stateObject.selectedCategoryIndex
                // No choice when the selected name is not listed (also until the list has loaded).
                displayText: currentIndex >= 0 ? currentText : ""
                font: Theme.bodyLarge
                leftPadding: Theme.inputPaddingHorizontal + 32
                Accessible.name: "Category"
                Accessible.description: displayText
                onActivated: function(index) {
                    stateObject.chooseCategory(categoryBox.model[index])
                    // Picking "Add new category…" must not leave that entry shown as chosen.
                    currentIndex = Qt.binding(function() { return stateObject.selectedCategoryIndex })
                }
                background: InputFrame {
                    focused: categoryBox.activeFocus
                    iconName: "category"
                }
                contentItem: Text {
                    text: DisplayText.cut(categoryBox.displayText)
                    textFormat: Text.PlainText
                    font: categoryBox.font
                    color: Theme.onSurface
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                popup.background: Rectangle {
                    radius: 8
                    color: Theme.surfaceContainerHigh
                    border.width: 1
                    border.color: Theme.outlineVariant
                }
                indicator: Icon {
                    x: categoryBox.width - width - 12
                    anchors.verticalCenter: categoryBox.verticalCenter
                    name: "arrow_drop_down"
                    size: 24
                    color: Theme.onSurfaceVariant
                }
                delegate: ItemDelegate {
                    id: entry
                    required property int index
                    required property string modelData
                    readonly property bool isNew: modelData === stateObject.newCategoryValue
                    width: ListView.view ? ListView.view.width : implicitWidth
                    text: isNew ? "Add new category…" : modelData
                    highlighted: categoryBox.highlightedIndex === index
                    Accessible.role: Accessible.ListItem
                    Accessible.name: text
                    Accessible.onPressAction: entry.clicked()
                    contentItem: Row {
                        spacing: 10
                        Icon {
                            visible: entry.isNew
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add"
                            size: 20
                            color: Theme.primary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: DisplayText.cut(entry.text)
                            textFormat: Text.PlainText
                            font: Theme.bodyLarge
                            color: entry.isNew ? Theme.primary : Theme.onSurface
                        }
                    }
                }
            }

            Caption { text: "Tags" }
            TagsInputField {
                id: tagsField
                objectName: "tagsField"
                Layout.fillWidth: true
                initialTags: stateObject.tags
                appState: page.appState
                onChanged: function(tags) { stateObject.tags = tags }
            }
            HelpLine { text: "Type a tag and press Enter, or separate with commas" }

            Rectangle {
                id: favouriteCard
                Layout.fillWidth: true
                Layout.topMargin: 20
                implicitHeight: favouriteRow.implicitHeight + 24
                radius: Theme.cardRadius
                color: Theme.cardBackground
                border.width: Theme.cardBorderWidth
                border.color: Theme.cardBorder

                // The whole card toggles, as the switch does.
                TapHandler { onTapped: stateObject.isFavourite = !stateObject.isFavourite }

                RowLayout {
                    id: favouriteRow
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 14
                    Icon {
                        objectName: "favouriteIcon"
                        name: stateObject.isFavourite ? "star" : "star_border"
                        size: 26
                        color: stateObject.isFavourite ? Theme.favourite : Theme.onSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            text: "Mark as Favourite"
                            textFormat: Text.PlainText
                            font: Theme.titleSmall
                            color: Theme.onSurface
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Pinned to your Favourites tab"
                            textFormat: Text.PlainText
                            font: Theme.bodySmall
                            color: Theme.textMuted
                            elide: Text.ElideRight
                        }
                    }
                    AppSwitch {
                        id: favouriteSwitch
                        objectName: "favouriteSwitch"
                        checked: stateObject.isFavourite
                        onToggled: stateObject.isFavourite = checked
                        Accessible.name: "Mark as Favourite"
                    }
                }
            }

            AppButton {
                id: saveButton
                objectName: "saveButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.preferredHeight: 52
                iconName: "check"
                text: stateObject.isEditing ? "Update Reference" : "Save Reference"
                onClicked: stateObject.save()
            }
        }
    }
}
