// The root view NookmarkApp: the window, the active theme (following AppState.isDarkMode with a
// 200 ms fade), the page stack with HomeScreen as home, the transient message host, and the
// question before closing while an import runs, and the drop target for links and files.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Nookmark.Library
import Nookmark.Ui
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens

ApplicationWindow {
    id: window
    required property AppState appState
    readonly property alias stack: stack
    readonly property alias quitDialog: quitDialog
    readonly property alias linkDrop: linkDrop

    width: 1100
    height: 760
    minimumWidth: 640
    minimumHeight: 520
    visible: true
    title: "Nookmark"
    color: Theme.scaffold
    font: Theme.bodyMedium
    // Qt 6.4's lint knows no type for QLocale.
    locale: Qt.locale("en_US") // qmllint disable type

    Material.theme: Theme.isDark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.scaffold
    Material.foreground: Theme.onSurface

    Binding {
        target: Theme
        property: "dark"
        value: window.appState.isDarkMode
    }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: HomeScreen { id: home; appState: window.appState }
        Component.onCompleted: Navigation.stack = stack
    }

    LinkDropArea {
        id: linkDrop
        anchors.fill: parent
        hintText: home.homeState.dropHint(linkDrop.hoveringUrls)
        onDropReceived: function(urls, text) { home.homeState.drop(urls, text) }
    }

    SnackbarHost {
        bottomOffset: Theme.navigationBarHeight + 16
    }

    onClosing: function(close) { close.accepted = closeGuard.allowClose() }
    CloseGuard {
        id: closeGuard
        importRunning: home.importRunning
        onCloseConfirmed: window.close()
    }
    QuitDuringImportDialog {
        id: quitDialog
        request: closeGuard.confirmDialog
    }
}
