// The home page: app bar (normal and search mode), the three tabs kept alive, the floating add
// button of the Dashboard tab and the bottom navigation. State and flows live in HomeScreenState.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens

Page {
    id: home
    required property AppState appState
    readonly property HomeScreenState homeState: stateObject
    readonly property alias tabs: tabs
    readonly property alias quickPasteDialog: quickPasteDialog
    readonly property bool importRunning: settingsTab.screenState.importing || settingsTab.bookmarkTiles.transferState.importing
    // Shortcuts act only while this page is the one shown.
    readonly property bool shown: StackView.view ? StackView.status === StackView.Active : true
    // Where the keys were when search began: the search button, or wherever Ctrl+F was pressed.
    property Item _searchOpener: null

    function openAddPage(initialUrl) {
        var properties = { appState: home.appState }
        if (initialUrl !== undefined)
            properties.initialUrl = initialUrl
        return Navigation.push(Qt.resolvedUrl("../add_edit/AddEditScreen.qml"), properties)
    }
    // The keyboard goes to the shown tab, so its keys (e.g. scrolling the list) work at once.
    function focusShownTab() {
        tabs.children[tabs.currentIndex].forceActiveFocus()
    }
    function startSearch() {
        if (!stateObject.searchMode)
            home._searchOpener = home.Window.activeFocusItem
        stateObject._activateSearch()
    }
    // Search left from its own bar (Escape, the back arrow, the clear button: the keys are on a
    // part of it, hidden now) gives the keys back to where it began; a tab chosen meanwhile hands
    // them to its view.
    function endSearch() {
        var keys = home.Window.activeFocusItem
        var opener = home._searchOpener
        home._searchOpener = null
        searchField.focus = false
        if ((!keys || !keys.visible) && opener && opener.visible)
            opener.forceActiveFocus()
        else
            home.focusShownTab()
    }
    function openCategoryPage() {
        var page = Navigation.push(Qt.resolvedUrl("../categories/CategoryScreen.qml"), {}, function() { stateObject.onCategoryScreenClosed() })
        if (page) {
            // Qt 6.4's type assertions are unreliable at run time, so the lint cannot see the type here.
            page.screenState.referencesMoved.connect(stateObject.onCategoryReferencesMoved) // qmllint disable type
            page.screenState.appState = home.appState // qmllint disable type
        }
        return page
    }

    HomeScreenState {
        id: stateObject
        appState: home.appState
        // Qt 6.4's lint takes Qt.callLater for a property.
        onSearchFocusRequested: Qt.callLater(function() { searchField.forceActiveFocus() }) // qmllint disable type
        onSearchFocusReleased: home.endSearch()
        onAddPageRequested: function(initialUrl) { home.openAddPage(initialUrl) }
        onCsvImportRequested: function(path) { settingsTab.screenState.importCsvFile(path) }
        onBookmarkImportRequested: function(path) { settingsTab.bookmarkTiles.transferState.importBookmarkFile(path) }
    }

    // Back from another page the stack has given the keys back to the control that opened it. At
    // start, or when that control has gone, they go to the shown tab.
    StackView.onActivated: {
        var keys = home.Window.activeFocusItem
        if (!home.activeFocus || keys === home || !keys.visible)
            home.focusShownTab()
    }

    background: Rectangle { color: Theme.scaffold }

    header: AppBar {
        objectName: "homeAppBar"
        // Raised while the shown tab's content scrolls beneath it.
        scrolledUnder: {
            var content = tabs.children[tabs.currentIndex].scrollingContent
            return content !== null && !content.atYBeginning
        }
        // Normal mode: mark, title and the four actions.
        Row {
            visible: !stateObject.searchMode
            Layout.fillWidth: true
            Layout.leftMargin: 8
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 9
                color: Theme.accent
                Icon { anchors.centerIn: parent; name: "bookmark"; size: 20; color: Theme.onAccent }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Nookmark"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.Black
                color: Theme.appBarForeground
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        IconButton {
            objectName: "searchButton"
            visible: !stateObject.searchMode
            iconName: "search"
            tooltip: "Search"
            onClicked: home.startSearch()
        }
        IconButton {
            objectName: "categoriesButton"
            visible: !stateObject.searchMode
            iconName: "palette"
            tooltip: "Manage Categories"
            onClicked: home.openCategoryPage()
        }
        AppButton {
            objectName: "pasteButton"
            visible: !stateObject.searchMode
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            variant: "tonal"
            compact: true
            iconName: "content_paste"
            text: "Paste"
            color: Theme.accent
            onClicked: stateObject.quickPaste()
        }
        IconButton {
            objectName: "addButton"
            visible: !stateObject.searchMode
            implicitWidth: 36
            implicitHeight: 36
            radius: 10
            fillColor: Theme.accent
            iconColor: Theme.onAccent
            iconName: "add"
            tooltip: "Add Reference"
            onClicked: home.openAddPage()
        }

        // Search mode: back arrow, the field, and a clear button while there is text.
        IconButton {
            objectName: "searchBackButton"
            visible: stateObject.searchMode
            iconName: "arrow_back"
            tooltip: "Back"
            iconColor: Theme.onSurface
            onClicked: stateObject._clearSearch()
        }
        AppTextField {
            id: searchField
            objectName: "searchField"
            visible: stateObject.searchMode
            Layout.fillWidth: true
            plain: true
            placeholderText: "Search title, tags, category…"
            label: "Search"
            text: stateObject.searchText
            onTextEdited: stateObject.setSearchText(text)
        }
        IconButton {
            objectName: "clearSearchButton"
            visible: stateObject.searchMode && stateObject.searchText.length > 0
            iconName: "close"
            tooltip: "Clear search"
            onClicked: stateObject._clearSearch()
        }
    }

    StackLayout {
        id: tabs
        anchors.fill: parent
        currentIndex: stateObject.selectedTab
        DashboardScreen { appState: home.appState }
        FavouritesScreen { appState: home.appState }
        SettingsScreen { id: settingsTab; appState: home.appState }
    }

    IconButton {
        id: fab
        objectName: "fab"
        visible: stateObject.selectedTab === 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        implicitWidth: 56
        implicitHeight: 56
        radius: 16
        fillColor: Theme.accent
        iconColor: Theme.onAccent
        iconName: "add"
        tooltip: "Add Reference"
        onClicked: home.openAddPage()
    }

    footer: Rectangle {
        implicitHeight: Theme.navigationBarHeight
        color: Theme.navigationBarBackground
        Row {
            anchors.centerIn: parent
            height: parent.height
            Repeater {
                model: [
                    { label: "Dashboard", icon: "grid_view", selectedIcon: "grid_view" },
                    { label: "Favourites", icon: "star_outline", selectedIcon: "star" },
                    { label: "Settings", icon: "settings_outlined", selectedIcon: "settings" }
                ]
                NavigationDestination {
                    required property var modelData
                    required property int index
                    objectName: "tab" + index
                    width: Math.min(160, home.width / 3)
                    label: modelData.label
                    iconName: modelData.icon
                    selectedIconName: modelData.selectedIcon
                    selected: stateObject.selectedTab === index
                    onClicked: stateObject.selectTab(index)
                }
            }
        }
    }

    QuickPasteDialog {
        id: quickPasteDialog
        request: stateObject.quickPasteDialog
    }

    Shortcut {
        sequence: "Ctrl+F"
        enabled: home.shown
        onActivated: home.startSearch()
    }
    Shortcut {
        sequence: "Escape"
        enabled: home.shown && stateObject.searchMode
        onActivated: stateObject._clearSearch()
    }
    Shortcut {
        sequence: "Ctrl+N"
        enabled: home.shown
        onActivated: home.openAddPage()
    }
    Shortcut {
        sequence: "Ctrl+Shift+V"
        enabled: home.shown
        onActivated: stateObject.quickPaste()
    }
}
