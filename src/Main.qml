// The root view NookmarkApp: the window, the active theme (following AppState.isDarkMode with a
// 200 ms fade), the page stack with HomeScreen as home, and the transient message host.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Nookmark

ApplicationWindow {
    id: window
    required property AppState appState
    readonly property alias stack: stack

    width: 1100
    height: 760
    minimumWidth: 640
    minimumHeight: 520
    visible: true
    title: "Nookmark"
    color: Theme.scaffold
    font: Theme.bodyMedium
    locale: Qt.locale("en_US")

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
        initialItem: HomeScreen { appState: window.appState }
        Component.onCompleted: Navigation.stack = stack
    }

    SnackbarHost {
        bottomOffset: Theme.navigationBarHeight + 16
    }
}
