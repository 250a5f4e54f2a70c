// The favourites tab: the favourites of the dashboard's filtered, sorted list as cards, or a hint
// on how to pin one. No toolbar, statistics or category bar of its own.
import QtQuick
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets

FocusScope {
    id: favourites
    required property AppState appState
    readonly property alias list: list
    readonly property Flickable scrollingContent: favourites.empty ? null : list
    readonly property bool empty: appState.favourites.count === 0

    function openEditPage(reference) {
        return Navigation.push(Qt.resolvedUrl("../add_edit/AddEditScreen.qml"),
                               { appState: favourites.appState, reference: reference })
    }

    // A card deleted from the keyboard hands the keys to the card now in its place.
    CardFocusKeeper {
        list: list
        onKeysDropped: list.focusCard(Math.max(0, Math.min(list.currentIndex, list.count - 1)))
    }

    CardList {
        id: list
        objectName: "favouritesList"
        anchors.fill: parent
        visible: !favourites.empty
        appState: favourites.appState
        topMargin: 16
        bottomMargin: 80
        model: favourites.empty ? null : favourites.appState.favourites
        onEditRequested: function(reference) { favourites.openEditPage(reference) }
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
