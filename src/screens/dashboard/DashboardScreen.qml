// The dashboard tab: statistics, toolbar, category bar, then the filtered references as cards,
// or in their place a progress indicator while loading or an empty state. One scrolling column:
// everything above the cards is the list's header and the closing 80-unit strip its footer, so
// the whole column scrolls together while cards are still made only as they come into view.
import QtQuick
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Widgets

FocusScope {
    id: dashboard
    required property AppState appState
    readonly property alias list: list
    readonly property Flickable scrollingContent: list

    // Loading first, then the cards, then the empty state.
    readonly property string content: appState.isLoading ? "loading"
                                    : appState.filtered.count > 0 ? "cards" : "empty"

    function openAddPage() {
        return Navigation.push(Qt.resolvedUrl("../add_edit/AddEditScreen.qml"), { appState: dashboard.appState })
    }
    function openEditPage(reference) {
        return Navigation.push(Qt.resolvedUrl("../add_edit/AddEditScreen.qml"),
                               { appState: dashboard.appState, reference: reference })
    }
    // A card deleted from the keyboard hands the keys to the card now in its place.
    CardFocusKeeper {
        list: list
        onKeysDropped: list.focusCard(Math.max(0, Math.min(list.currentIndex, list.count - 1)))
    }

    CardList {
        id: list
        objectName: "dashboardList"
        anchors.fill: parent
        appState: dashboard.appState
        // Nothing is pinned, and the column can be pulled also when it is shorter than the view.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: dashboard.content === "cards" ? dashboard.appState.filtered : null
        onEditRequested: function(reference) { dashboard.openEditPage(reference) }
        tagsClickable: true
        onTagRequested: function(tag) { dashboard.appState.setTagFilter(tag) }

        header: DashboardHeader {
            width: list.width
            appState: dashboard.appState
            content: dashboard.content
            // The loading indicator and the empty state fill what the view leaves below the header.
            placeholderHeight: Math.max(260, list.height - topHeight - 80)
            onAddFirstReference: dashboard.openAddPage()
        }

        footer: Item {
            objectName: "bottomStrip"
            width: list.width
            height: 80
        }
    }
}
