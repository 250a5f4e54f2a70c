// The backup tiles of "Sync & Backup": "Back up now" (subtitle: when the last backup was taken),
// "Restore from backup" (the list of backups, then the question) and "Open backup folder". The
// flows live in BackupTilesState.
import QtQuick
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Screens

ColumnLayout {
    id: tiles
    required property AppState appState
    readonly property BackupTilesState tilesState: stateObject
    readonly property alias restoreListDialog: restoreListDialog
    readonly property alias restoreConfirmDialog: restoreConfirmDialog

    spacing: 8

    BackupTilesState {
        id: stateObject
        appState: tiles.appState
    }

    SettingTile {
        objectName: "backupNowTile"
        Layout.fillWidth: true
        iconName: "backup"
        accentColor: Theme.databaseTint
        title: "Back up now"
        subtitle: stateObject.lastBackupText
        tappable: true
        busy: stateObject.backingUp
        onActivated: stateObject.backUpNow()
    }
    SettingTile {
        objectName: "restoreTile"
        Layout.fillWidth: true
        iconName: "restore"
        accentColor: Theme.databaseTint
        title: "Restore from backup"
        subtitle: "Replace the library with an earlier copy"
        tappable: true
        busy: stateObject.restoring
        onActivated: stateObject.chooseBackup()
    }
    SettingTile {
        objectName: "backupFolderTile"
        Layout.fillWidth: true
        iconName: "folder_open"
        accentColor: Theme.databaseTint
        title: "Open backup folder"
        subtitle: "Show the backups in the file manager"
        tappable: true
        onActivated: stateObject.openFolder()
    }

    RestoreListDialog {
        id: restoreListDialog
        request: stateObject.restoreList
        backups: stateObject.backups
    }
    RestoreConfirmDialog {
        id: restoreConfirmDialog
        request: stateObject.restoreConfirm
        message: stateObject.restoreQuestion
    }
}
