// The Data Management tiles for browser bookmark files: import one, export the library as one.
// Holds its own flow state (BookmarkTransferState) and the question about duplicate links.
import QtQuick
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Screens

ColumnLayout {
    id: tiles
    required property AppState appState
    readonly property BookmarkTransferState transferState: stateObject
    readonly property alias duplicateDialog: duplicateDialog
    spacing: 8

    BookmarkTransferState {
        id: stateObject
        appState: tiles.appState
    }

    SettingTile {
        objectName: "importBookmarksTile"
        Layout.fillWidth: true
        iconName: "collections_bookmark"
        accentColor: Theme.importTint
        title: "Import bookmarks (HTML)"
        subtitle: "From a browser's bookmark export"
        tappable: true
        busy: stateObject.importing
        onActivated: stateObject.importBookmarks()
    }
    SettingTile {
        objectName: "exportBookmarksTile"
        Layout.fillWidth: true
        iconName: "bookmarks"
        accentColor: Theme.exportTint
        title: "Export bookmarks (HTML)"
        subtitle: "A bookmark file any browser can import"
        tappable: true
        busy: stateObject.exporting
        onActivated: stateObject.exportBookmarks()
    }

    DuplicateImportDialog {
        id: duplicateDialog
        question: stateObject.duplicateQuestion
    }
}
