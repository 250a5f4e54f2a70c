// The app's button in four looks, with an optional leading glyph:
//   AppButton { text: "Save Reference"; iconName: "save"; onClicked: ... }            // filled, accent
//   AppButton { variant: "outlined"; text: "Delete"; iconName: "delete"; color: Theme.destructive }
//   AppButton { variant: "text"; text: "Cancel" }
//   AppButton { variant: "tonal"; text: "Paste"; iconName: "content_paste"; compact: true }
// `color` is the accent of the button (fill for filled, text and border otherwise).
// Its text is its accessible name; keys and screen readers press it as any Pressable.
import QtQuick
import Nookmark.Theme

Pressable {
    id: control
    property string variant: "filled"      // "filled" | "outlined" | "text" | "tonal"
    property string iconName
    property color color: Theme.accent
    property color contentColor: variant === "filled" ? Theme.onColorFill : color
    property bool compact: false

    readonly property bool _filled: variant === "filled"

    implicitHeight: compact ? 32 : 40
    implicitWidth: Math.max(compact ? 48 : 64, contentRow.implicitWidth + leftPadding + rightPadding)
    leftPadding: compact ? 10 : (iconName.length > 0 ? 16 : 24)
    rightPadding: compact ? 12 : 24
    font: Theme.labelLarge

    background: Rectangle {
        radius: control.compact ? 8 : height / 2
        color: !control.enabled && control._filled ? Theme.withAlpha(Theme.onSurface, 0.12)
             : control._filled ? control.color
             : control.variant === "tonal" ? Theme.withAlpha(control.color, 0.12)
             : Theme.transparent
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control.enabled ? control.color : Theme.withAlpha(Theme.onSurface, 0.12)
        StateLayer {
            target: control
            radius: parent.radius
            color: control.contentColor
        }
        FocusRing { target: control; radius: parent.radius + 3 }
    }

    contentItem: Item {
        implicitWidth: contentRow.implicitWidth
        implicitHeight: contentRow.implicitHeight
        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: 8
            opacity: control.enabled ? 1 : 0.38
            Icon {
                visible: control.iconName.length > 0
                name: control.iconName
                size: control.compact ? 16 : 18
                color: control.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
