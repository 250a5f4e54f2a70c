// The favourites tab: the favourites of the dashboard's filtered, sorted list as cards, or a hint
// on how to pin one. No toolbar, statistics or category bar of its own.
import QtQuick
import QtQuick.Controls
import Nookmark

FocusScope {
    id: favourites
    required property AppState appState
    readonly property alias list: list
    readonly property Flickable scrollingContent: favourites.empty ? null : list
    readonly property bool empty: appState.favourites.count === 0

    function focusCard(index) {
        if (index < 0 || index >= list.count)
            return
        list.currentIndex = index
        list.positionViewAtIndex(index, ListView.Contain)
        if (list.currentItem)
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
    }
    function scrollBy(delta) {
        var top = list.originY - list.topMargin
        var bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
        list.contentY = Math.max(top, Math.min(bottom, list.contentY + delta))
    }

    // A card deleted from the keyboard hands the keys to the card now in its place.
    CardFocusKeeper {
        list: list
        onKeysDropped: favourites.focusCard(Math.max(0, Math.min(list.currentIndex, list.count - 1)))
    }

    ListView {
        id: list
        objectName: "favouritesList"
        anchors.fill: parent
        visible: !favourites.empty
        focus: true
        activeFocusOnTab: true
        clip: true
        spacing: 10
        topMargin: 16
        bottomMargin: 80
        keyNavigationEnabled: false
        currentIndex: -1
        model: favourites.empty ? null : favourites.appState.favourites

        ScrollBar.vertical: ScrollBar {}

        delegate: ReferenceCard {
            required property int index
            x: 16
            width: ListView.view.width - 32
            appState: favourites.appState
            onActiveFocusChanged: if (activeFocus) list.currentIndex = index
        }

        Keys.onUpPressed: {
            if (list.currentItem && list.currentItem.activeFocus && list.currentIndex > 0)
                favourites.focusCard(list.currentIndex - 1)
            else
                favourites.scrollBy(-60)
        }
        Keys.onDownPressed: {
            if (list.currentItem && list.currentItem.activeFocus && list.currentIndex < list.count - 1)
                favourites.focusCard(list.currentIndex + 1)
            else
                favourites.scrollBy(60)
        }
        Keys.onPressed: function(event) {
            if (event.key === Qt.Key_PageDown) {
                favourites.scrollBy(list.height * 0.9)
                event.accepted = true
            } else if (event.key === Qt.Key_PageUp) {
                favourites.scrollBy(-list.height * 0.9)
                event.accepted = true
            }
        }
    }

    Column {
        objectName: "favouritesEmptyState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 10
        visible: favourites.empty

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "star_outline"
            size: 72
            color: Theme.withAlpha(Theme.onSurfaceVariant, 0.3)
        }
        Text {
            objectName: "favouritesEmptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "No favourites yet"
            textFormat: Text.PlainText
            font: Theme.titleMedium
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "favouritesEmptyHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Tap ★ on any card to pin it here"
            textFormat: Text.PlainText
            font: Theme.bodySmall
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
