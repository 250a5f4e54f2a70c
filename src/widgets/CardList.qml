// The reference cards of the dashboard and the favourites tab, with the keyboard both share: Up and
// Down move between cards while one has the keys and scroll otherwise, Page Up/Down scroll by a
// page, Home/End go to the top and the bottom. The screen sets the model, margins, header and footer,
// and opens the edit page on editRequested; with tagsClickable, it filters by tag on tagRequested.
import QtQuick
import QtQuick.Controls
import Nookmark.Library

ListView {
    id: list
    required property AppState appState
    property bool tagsClickable: false

    // A card asked to edit `reference`.
    signal editRequested(var reference)
    // A card's tag chip asked for the references with `tag`.
    signal tagRequested(string tag)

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

    focus: true
    activeFocusOnTab: true
    clip: true
    spacing: 10
    keyNavigationEnabled: false
    // Only the cards in view: every card that exists takes the new reference at its row when the
    // list changes (a key in the search, a filter), and cards kept beyond the view made that cost
    // half again as much. Paging makes the cards that come into view instead.
    cacheBuffer: 0
    currentIndex: -1

    ScrollBar.vertical: ScrollBar {}

    delegate: ReferenceCard {
        required property int index
        x: 16
        width: ListView.view.width - 32
        appState: list.appState
        tagsClickable: list.tagsClickable
        onTagRequested: function(tag) { list.tagRequested(tag) }
        onActiveFocusChanged: if (activeFocus) list.currentIndex = index
        onEditRequested: function(reference) { list.editRequested(reference) }
    }

    Keys.onUpPressed: {
        if (list.currentItem && list.currentItem.activeFocus && list.currentIndex > 0)
            list.focusCard(list.currentIndex - 1)
        else
            list.scrollBy(-60)
    }
    Keys.onDownPressed: {
        if (list.currentItem && list.currentItem.activeFocus && list.currentIndex < list.count - 1)
            list.focusCard(list.currentIndex + 1)
        else
            list.scrollBy(60)
    }
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_PageDown) {
            list.scrollBy(list.height * 0.9)
            event.accepted = true
        } else if (event.key === Qt.Key_PageUp) {
            list.scrollBy(-list.height * 0.9)
            event.accepted = true
        } else if (event.key === Qt.Key_Home && !(event.modifiers & Qt.ControlModifier)) {
            // The view's own positioning lays out the cards there but stops short of the margins.
            list.positionViewAtBeginning()
            list.scrollBy(-list.topMargin)
            event.accepted = true
        } else if (event.key === Qt.Key_End && !(event.modifiers & Qt.ControlModifier)) {
            list.positionViewAtEnd()
            list.scrollBy(list.bottomMargin)
            event.accepted = true
        }
    }
}
