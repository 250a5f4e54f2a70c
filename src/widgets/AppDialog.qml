// A modal dialog in the app's look: a title, your content, "Cancel" and one filled action.
//   AppDialog {
//       id: aboutDialog
//       title: "About"; acceptText: "Close"
//       Label { text: "…"; wrapMode: Text.Wrap; width: parent.width }
//   }
// Cancel, Escape and a click outside all reject. destructive paints the action red (#EF5350).
// When it closes, the keyboard goes back to where it was before it opened.
// Open it with aboutDialog.open(); a dialog that a screen state's flow awaits is a RequestDialog.
import QtQuick
import QtQuick.Controls
import Nookmark.Theme

Dialog {
    id: dialog
    property string acceptText: "OK"
    property string cancelText: "Cancel"
    property bool destructive: false
    property bool acceptEnabled: true
    readonly property Item acceptButton: acceptButton
    readonly property Item cancelButton: cancelButton
    // Where the keyboard was when the dialog opened; null again if that item goes away.
    property Item _focusBefore: null

    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    padding: 24
    topPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: _focusBefore = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onClosed: {
        // Only when nothing else has taken the keys meanwhile (they rest on the window's root).
        var window = parent ? parent.Window.window : null
        if (_focusBefore && _focusBefore.visible && window && window.activeFocusItem === window.contentItem)
            _focusBefore.forceActiveFocus(Qt.PopupFocusReason)
        _focusBefore = null
    }

    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: Theme.dialogRadius
        border.width: Theme.isDark ? 1 : 0
        border.color: Theme.cardBorder
    }

    header: Text {
        text: dialog.title
        textFormat: Text.PlainText
        visible: text.length > 0
        font: Theme.headlineSmall
        color: Theme.onSurface
        padding: 24
        bottomPadding: 0
        elide: Text.ElideRight
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24 + 20
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            anchors.topMargin: 4
            spacing: 8
            AppButton {
                id: cancelButton
                variant: "text"
                text: dialog.cancelText
                color: Theme.accent
                onClicked: dialog.reject()
            }
            AppButton {
                id: acceptButton
                text: dialog.acceptText
                enabled: dialog.acceptEnabled
                color: dialog.destructive ? Theme.destructive : Theme.accent
                onClicked: dialog.accept()
            }
        }
    }

    Overlay.modal: Rectangle { color: Theme.withAlpha(Theme.scrim, 0.45) }
}
