// The tag editor: one removable chip per tag, then an input for a new one ("Add tag, press Enter…").
//   TagsInputField { initialTags: state.tags; onChanged: function(tags) { state.tags = tags } }
// Enter, or a comma typed at the end, commits the input. `initialTags` is followed at all times,
// so tags the owner adds show at once; `changed` reports the whole list after each real edit.
// Given an `appState`, tags of the library that fit the typed text are listed below the box:
// Up/Down move, Enter or Tab takes the highlighted one, a click takes one, Escape closes the list
// (and only the list: the page's own Escape waits for the next press).
import QtQuick
import QtQuick.Controls
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Widgets

FocusScope {
    id: root
    property var initialTags: []
    property AppState appState: null
    readonly property alias input: input
    readonly property alias tags: tagState.tags
    readonly property alias suggestionList: suggestionList
    readonly property bool suggestionsOpen: tagState.suggestions.length > 0 && input.activeFocus
    signal changed(var tags)

    implicitWidth: 320
    implicitHeight: flow.implicitHeight + 2 * box.padding

    Accessible.role: Accessible.Grouping
    Accessible.name: "Tags"

    TagsInputState {
        id: tagState
        tags: root.initialTags
        appState: root.appState
        onEdited: function(tags) { root.changed(tags) }
    }

    Rectangle {
        id: box
        objectName: "tagsBox"
        readonly property real padding: 8
        anchors.fill: parent
        radius: Theme.inputRadius
        color: Theme.inputFill
        border.width: input.activeFocus ? Theme.inputFocusBorderWidth : Theme.inputBorderWidth
        border.color: input.activeFocus ? Theme.primary : Theme.divider
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }

    // A tap anywhere on the box, chips' free space included, puts the cursor into the input.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: input.forceActiveFocus()
    }

    Flow {
        id: flow
        anchors.fill: parent
        anchors.margins: box.padding
        anchors.leftMargin: 10
        spacing: 6

        Repeater {
            model: tagState.tags
            delegate: TagChip {
                required property string modelData
                label: modelData
                removable: true
                onRemoveClicked: {
                    // The chip and its focused cross go away: keep the keyboard in the editor.
                    input.forceActiveFocus()
                    tagState._removeTag(modelData)
                }
            }
        }

        TextField {
            id: input
            objectName: "tagInput"
            focus: true
            // As wide as the text (or the hint), with room for the cursor.
            width: Math.min(Math.max(implicitWidth, contentWidth + leftPadding + rightPadding) + 4, flow.width)
            height: 26
            leftPadding: 2
            rightPadding: 2
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            font: Theme.bodySmall
            color: Theme.onSurface
            placeholderText: "Add tag, press Enter…"
            placeholderTextColor: Theme.onSurfaceVariant
            selectionColor: Theme.withAlpha(Theme.accent, 0.4)
            selectedTextColor: Theme.onSurface
            selectByMouse: true
            background: null
            text: tagState.inputText
            onTextChanged: tagState.inputText = text
            onAccepted: tagState.submit()
            // Enter and Tab take a highlighted suggestion; without one they do what they always do.
            Keys.onReturnPressed: function(event) { event.accepted = tagState.takeHighlighted() }
            Keys.onEnterPressed: function(event) { event.accepted = tagState.takeHighlighted() }
            Keys.onTabPressed: function(event) { event.accepted = tagState.takeHighlighted() }
            Keys.onUpPressed: function(event) { event.accepted = tagState.moveHighlight(-1) }
            Keys.onDownPressed: function(event) { event.accepted = tagState.moveHighlight(1) }
            Keys.onEscapePressed: function(event) { event.accepted = tagState.closeSuggestions() }
            // Escape closes the open list before any shortcut of the page sees it.
            Keys.onShortcutOverride: function(event) {
                event.accepted = event.key === Qt.Key_Escape && root.suggestionsOpen
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Add tag"
            // The keys stay in the input, so the highlighted suggestion is told through it.
            Accessible.description: tagState.highlighted >= 0
                                    ? suggestionList.entryName(tagState.suggestions[tagState.highlighted])
                                    : placeholderText
        }
    }

    // Beside the page, not in its layout: the list covers what lies below the box. It never takes
    // the focus, so typing goes on in the input.
    Popup {
        id: suggestionList
        objectName: "tagSuggestions"
        function entryName(entry) {
            return entry.tag + ", used " + entry.count + (entry.count === 1 ? " time" : " times")
        }
        y: root.height + 4
        width: Math.min(root.width, 320)
        padding: 4
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: root.suggestionsOpen
        background: Rectangle {
            radius: 10
            color: Theme.surfaceContainerHigh
            border.width: 1
            border.color: Theme.outlineVariant
        }
        contentItem: Column {
            Accessible.role: Accessible.List
            Accessible.name: "Tag suggestions"
            Repeater {
                model: tagState.suggestions
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool highlighted: tagState.highlighted === index
                    objectName: "suggestion_" + modelData.tag
                    width: suggestionList.availableWidth
                    height: 32
                    radius: 6
                    color: highlighted ? Theme.withAlpha(Theme.primary, 0.16)
                         : entryArea.containsMouse ? Theme.withAlpha(Theme.onSurface, 0.06) : Theme.transparent
                    Accessible.role: Accessible.ListItem
                    Accessible.name: suggestionList.entryName(modelData)
                    Accessible.selected: highlighted
                    Accessible.onPressAction: tagState.takeSuggestion(index)
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.right: countText.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.tag
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.bodyMedium
                        color: entry.highlighted ? Theme.primary : Theme.onSurface
                    }
                    Text {
                        id: countText
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.count
                        textFormat: Text.PlainText
                        font: Theme.labelMedium
                        color: Theme.onSurfaceVariant
                    }
                    // No button: a press must not take the focus from the input, which would close the list.
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        // Taking it rebuilds the list, this entry too: the keys go back first.
                        onClicked: {
                            input.forceActiveFocus()
                            tagState.takeSuggestion(entry.index)
                        }
                    }
                }
            }
        }
    }
}
