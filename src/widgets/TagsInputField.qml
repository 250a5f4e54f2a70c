// The tag editor: one removable chip per tag, then an input for a new one ("Add tag, press Enter…").
//   TagsInputField { initialTags: state.tags; onChanged: function(tags) { state.tags = tags } }
// Enter, or a comma typed at the end, commits the input. `initialTags` is followed at all times,
// so tags the owner adds show at once; `changed` reports the whole list after each real edit.
import QtQuick
import QtQuick.Controls
import Nookmark.Theme
import Nookmark.Widgets

FocusScope {
    id: root
    property var initialTags: []
    readonly property alias input: input
    readonly property alias tags: tagState.tags
    signal changed(var tags)

    implicitWidth: 320
    implicitHeight: flow.implicitHeight + 2 * box.padding

    Accessible.role: Accessible.Grouping
    Accessible.name: "Tags"

    TagsInputState {
        id: tagState
        tags: root.initialTags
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
            Accessible.role: Accessible.EditableText
            Accessible.name: "Add tag"
            Accessible.description: placeholderText
        }
    }
}
