// The app's button in four looks, with an optional leading glyph:
//   AppButton { text: "Save Reference"; iconName: "save"; onClicked: ... }            // filled, accent
//   AppButton { variant: "outlined"; text: "Delete"; iconName: "delete"; color: Theme.destructive }
//   AppButton { variant: "text"; text: "Cancel" }
//   AppButton { variant: "tonal"; text: "Paste"; iconName: "content_paste"; compact: true }
// `color` is the accent of the button (fill for filled, text and border otherwise).
// Its text is its accessible name; screen readers can press it; Space or Enter presses it too.
import QtQuick
import QtQuick.Controls
import Nookmark.Theme

AbstractButton {
    id: control
    property string variant: "filled"      // "filled" | "outlined" | "text" | "tonal"
    property string iconName
    property color color: Theme.accent
    property color contentColor: variant === "filled" ? "white" : color
    property bool compact: false

    readonly property bool _filled: variant === "filled"

    implicitHeight: compact ? 32 : 40
    implicitWidth: Math.max(compact ? 48 : 64, contentRow.implicitWidth + leftPadding + rightPadding)
    leftPadding: compact ? 10 : (iconName.length > 0 ? 16 : 24)
    rightPadding: compact ? 12 : 24
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font: Theme.labelLarge

    Accessible.role: Accessible.Button
    Accessible.name: control.text
    // A disabled button refuses screen readers' presses as it refuses clicks.
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        radius: control.compact ? 8 : height / 2
        color: !control.enabled && control._filled ? Theme.withAlpha(Theme.onSurface, 0.12)
             : control._filled ? control.color
             : control.variant === "tonal" ? Theme.withAlpha(control.color, 0.12)
             : "transparent"
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control.enabled ? control.color : Theme.withAlpha(Theme.onSurface, 0.12)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.contentColor
            opacity: !control.enabled ? 0 : control.down ? 0.16 : control.hovered ? 0.08 : 0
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
