import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Ui
import Nookmark.Widgets
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "BackupTiles"
    width: 900
    height: 1600
    visible: true
    when: windowShown

    Component {
        id: shellComponent
        Item {
            id: shell
            required property var appState
            readonly property SettingsScreen settings: settingsView
            readonly property SnackbarHost snackbar: snackbarView
            anchors.fill: parent
            SettingsScreen { id: settingsView; anchors.fill: parent; appState: shell.appState }
            SnackbarHost { id: snackbarView }
        }
    }

    property var appState
    property var shell

    function makeShell(withSamples) {
        TestSupport.reset()
        appState = TestSupport.freshAppState(withSamples)
        shell = createTemporaryObject(shellComponent, testCase, { appState: appState })
        waitForRendering(shell)
    }
    function cleanup() {
        var tiles = shell.settings.backupTiles
        for (var dialog of [tiles.restoreListDialog, tiles.restoreConfirmDialog, shell.settings.resetDialog])
            if (dialog.visible)
                dialog.close()
        tryVerify(function() {
            return !tiles.tilesState.backingUp && !tiles.tilesState.restoring && !shell.settings.screenState.resetting
        }, 10000)
        Toast.hide()
    }
    function tile(name) { return findChild(shell.settings, name) }
    function subtitle(name) { return findChild(tile(name), "subtitle").text }
    function resetAll() {
        mouseClick(tile("resetTile"))
        tryCompare(shell.settings.resetDialog, "opened", true)
        for (var key of "DELETE")
            keyClick(key)
        keyClick(Qt.Key_Return)
        // Until the dialog has gone, its shade takes the clicks.
        tryCompare(shell.settings.resetDialog, "visible", false)
        tryVerify(function() { return Toast.shown && Toast.text === "All data deleted" }, 5000)
        compare(appState.totalCount, 0)
    }

    function test_tilesBelowLocalDatabase() {
        makeShell(false)
        var expected = [
            ["databaseTile", "Local Database"],
            ["backupNowTile", "Back up now"],
            ["restoreTile", "Restore from backup"],
            ["backupFolderTile", "Open backup folder"],
            ["resetTile", "Reset All Data"],
        ]
        var lastY = -1
        for (var row of expected) {
            var t = tile(row[0])
            compare(findChild(t, "title").text, row[1])
            var y = t.mapToItem(shell, 0, 0).y
            verify(y > lastY, row[0] + " below the one before")
            lastY = y
        }
    }

    function test_backUpNow() {
        makeShell(false)
        compare(subtitle("backupNowTile"), "No backup yet")
        mouseClick(tile("backupNowTile"))
        tryCompare(Toast, "text", "Backup saved", 5000)
        verify(/^Last backup: [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{2}:\d{2}:\d{2}$/.test(subtitle("backupNowTile")),
               subtitle("backupNowTile"))
    }

    function test_backUpNowFails() {
        makeShell(false)
        verify(TestSupport.blockBackupFolder())
        mouseClick(tile("backupNowTile"))
        tryCompare(Toast, "text", "Backup failed. The backup folder cannot be written", 5000)
        compare(subtitle("backupNowTile"), "No backup yet")
    }

    // Without its backup, a reset does not happen and says why.
    function test_resetStopsWithoutItsBackup() {
        makeShell(true)
        verify(TestSupport.blockBackupFolder())
        mouseClick(tile("resetTile"))
        tryCompare(shell.settings.resetDialog, "opened", true)
        for (var key of "DELETE")
            keyClick(key)
        keyClick(Qt.Key_Return)
        tryCompare(Toast, "text", "No backup could be made, so nothing was changed. The backup folder cannot be written", 5000)
        compare(Toast.actionText, "")
        compare(appState.totalCount, 3)
    }

    function test_restoreFromBackup() {
        // The import of the samples backed up the empty library first; now the three are saved too.
        makeShell(true)
        mouseClick(tile("backupNowTile"))
        tryCompare(Toast, "text", "Backup saved", 5000)
        Toast.hide()

        mouseClick(tile("restoreTile"))
        var listDialog = shell.settings.backupTiles.restoreListDialog
        tryCompare(listDialog, "opened", true)
        compare(listDialog.title, "Restore from backup")
        var list = listDialog.list
        compare(list.count, 2)
        var newest = findChild(list, "backupRow0")
        var older = findChild(list, "backupRow1")
        verify(TestSupport.accessibleName(newest).endsWith(", 3 references"), TestSupport.accessibleName(newest))
        verify(TestSupport.accessibleName(older).endsWith(", 0 references"))
        compare(listDialog.acceptButton.enabled, false, "nothing chosen yet")
        mouseClick(older)
        compare(list.currentIndex, 1)
        mouseClick(listDialog.acceptButton)
        tryCompare(listDialog, "visible", false)

        var confirm = shell.settings.backupTiles.restoreConfirmDialog
        tryCompare(confirm, "opened", true)
        var date = shell.settings.backupTiles.tilesState.backups[1].date
        compare(confirm.messageText.text, "Replace your library with the backup from " + date + "? (0 references)")
        compare(confirm.acceptButton.text, "Restore")
        mouseClick(confirm.acceptButton)
        tryCompare(confirm, "visible", false)
        tryVerify(function() { return Toast.shown && Toast.text === "Library restored" }, 5000)
        compare(appState.totalCount, 0)
        compare(findChild(tile("exportTile"), "subtitle").text, "Download all 0 references")

        // The library as it was before the restore was backed up first.
        mouseClick(tile("restoreTile"))
        tryCompare(listDialog, "opened", true)
        compare(list.count, 3)
        verify(TestSupport.accessibleName(findChild(list, "backupRow0")).endsWith(", 3 references"))
        // Keys choose too: down to the first row, Enter, then cancel the question.
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 0)
        keyClick(Qt.Key_Return)
        tryCompare(confirm, "opened", true)
        compare(confirm.messageText.text.endsWith("? (3 references)"), true)
        mouseClick(confirm.cancelButton)
        tryCompare(confirm, "visible", false)
        TestSupport.settle(appState)
        compare(appState.totalCount, 0)
    }

    function test_undoByTheMessage() {
        makeShell(true)
        resetAll()
        var action = findChild(shell.snackbar, "snackbarAction")
        verify(action.visible)
        compare(action.text, "Undo")
        mouseClick(action)
        tryCompare(appState, "totalCount", 3)
        verify(!Toast.shown)
    }

    function test_undoByCtrlZ() {
        makeShell(true)
        resetAll()
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        tryCompare(appState, "totalCount", 3)
        verify(!Toast.shown)
        // Once the message is gone, Ctrl+Z does nothing.
        resetAll()
        Toast.hide()
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        TestSupport.settle(appState)
        compare(appState.totalCount, 0)
    }

    function test_openBackupFolder() {
        makeShell(false)
        mouseClick(tile("backupFolderTile"))
        var opened = TestSupport.openedUrls()
        compare(opened.length, 1)
        verify(opened[0].startsWith("file://") && opened[0].endsWith("/.nookmark/data/databases/backups"), opened[0])
    }
}
