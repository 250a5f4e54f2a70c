// The dashboard tab: statistics, toolbar, category bar, then the filtered references as cards,
// or in their place a progress indicator while loading or an empty state. One scrolling column:
// everything above the cards is the list's header and the closing 80-unit strip its footer, so
// the whole column scrolls together while cards are still made only as they come into view.
import QtQuick
import QtQuick.Controls
import Nookmark

FocusScope {
    id: dashboard
    required property AppState appState
    readonly property alias list: list
    readonly property Flickable scrollingContent: list

    // Loading first, then the cards, then the empty state.
    readonly property string content: appState.isLoading ? "loading"
                                    : appState.filtered.count > 0 ? "cards" : "empty"

    function openAddPage() {
        return Navigation.push(Qt.resolvedUrl("AddEditScreen.qml"), { appState: dashboard.appState })
    }
    function scrollBy(delta) {
        var top = list.originY - list.topMargin
        var bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height)
        list.contentY = Math.max(top, Math.min(bottom, list.contentY + delta))
    }
    function focusCard(index) {
        if (index < 0 || index >= list.count)
            return
        list.currentIndex = index
        list.positionViewAtIndex(index, ListView.Contain)
        if (list.currentItem)
            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
    }

    // A card deleted from the keyboard hands the keys to the card now in its place.
    CardFocusKeeper {
        list: list
        onKeysDropped: dashboard.focusCard(Math.max(0, Math.min(list.currentIndex, list.count - 1)))
    }

    ListView {
        id: list
        objectName: "dashboardList"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        clip: true
        spacing: 10
        // Nothing is pinned, and the column can be pulled also when it is shorter than the view.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        keyNavigationEnabled: false
        model: dashboard.content === "cards" ? dashboard.appState.filtered : null
        currentIndex: -1

        ScrollBar.vertical: ScrollBar {}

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

        delegate: ReferenceCard {
            required property int index
            x: 16
            width: ListView.view.width - 32
            appState: dashboard.appState
            onActiveFocusChanged: if (activeFocus) list.currentIndex = index
        }

        // Arrow keys move between cards while one has focus, and scroll otherwise.
        Keys.onUpPressed: function(event) {
            if (list.currentItem && list.currentItem.activeFocus && list.currentIndex > 0)
                dashboard.focusCard(list.currentIndex - 1)
            else
                dashboard.scrollBy(-60)
        }
        Keys.onDownPressed: function(event) {
            if (list.currentItem && list.currentItem.activeFocus && list.currentIndex < list.count - 1)
                dashboard.focusCard(list.currentIndex + 1)
            else
                dashboard.scrollBy(60)
        }
        Keys.onPressed: function(event) {
            if (event.key === Qt.Key_PageDown) {
                dashboard.scrollBy(list.height * 0.9)
                event.accepted = true
            } else if (event.key === Qt.Key_PageUp) {
                dashboard.scrollBy(-list.height * 0.9)
                event.accepted = true
            } else if (event.key === Qt.Key_Home && !(event.modifiers & Qt.ControlModifier)) {
                list.positionViewAtBeginning()
                event.accepted = true
            } else if (event.key === Qt.Key_End && !(event.modifiers & Qt.ControlModifier)) {
                list.positionViewAtEnd()
                event.accepted = true
            }
        }
    }
}
