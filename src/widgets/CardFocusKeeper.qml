// Keeps the keyboard on a list of cards. When the card that has the keys leaves the list (deleted
// from the keyboard, after its dialog), the keys drop on the window and `keysDropped` is emitted,
// so the view can hand them to the card now in its place. Dialogs in between do not count as the
// keys leaving the cards.
//   CardFocusKeeper { list: list; onKeysDropped: view.focusCard(list.currentIndex) }
import QtQuick
// For the Overlay attached property, a use Qt 6.4's lint does not count.
import QtQuick.Controls // qmllint disable unused-imports

Item {
    id: keeper
    required property ListView list
    signal keysDropped()

    property bool keysOnCard: false

    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() {
            var window = keeper.Window.window
            var item = window.activeFocusItem
            if (item === window.contentItem) {
                if (keeper.keysOnCard && keeper.list.visible && keeper.list.count > 0)
                    keeper.keysDropped()
                return
            }
            // Up to the overlay (a dialog) or to the list's own child: a card, or its header or footer.
            while (item && item.parent !== keeper.list.contentItem && item !== keeper.Overlay.overlay)
                item = item.parent
            if (item !== keeper.Overlay.overlay)
                keeper.keysOnCard = item !== null && item !== keeper.list.headerItem && item !== keeper.list.footerItem
        }
    }
}
