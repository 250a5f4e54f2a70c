// A full page pushed on the navigation stack: an app bar with a back arrow and a title, then
// your content.
//   AppPage {
//       title: "Manage Categories"
//       actions: [ IconButton { iconName: "add"; tooltip: "Add Category" } ]
//       ColumnLayout { anchors.fill: parent; ... }
//   }
// Push it with Navigation.push(Qt.resolvedUrl("MyPage.qml"), { ...required properties }); the back
// arrow pops it.
// Set showBack: false for a page that must not be left that way. Set scrollingContent to the
// page's scrolling view to raise the app bar while content scrolls beneath it. Escape goes back
// like the arrow while the page is `shown` and not `overlayOpen` (bind it to the page's dialogs
// and pop-ups, which Escape closes first).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Ui
import Nookmark.Theme

Page {
    id: page
    property bool showBack: true
    property alias actions: actionRow.data
    property alias appBar: bar
    property Flickable scrollingContent: null
    // Page shortcuts act only while this page is the one shown and nothing is open above it.
    readonly property bool shown: StackView.view ? StackView.status === StackView.Active : true
    property bool overlayOpen: false

    Shortcut {
        sequence: "Escape"
        enabled: page.showBack && page.shown && !page.overlayOpen
        onActivated: Navigation.pop()
    }

    background: Rectangle { color: Theme.scaffold }

    header: AppBar {
        id: bar
        scrolledUnder: page.scrollingContent !== null && !page.scrollingContent.atYBeginning
        IconButton {
            objectName: "pageBackButton"
            visible: page.showBack
            iconName: "arrow_back"
            tooltip: "Back"
            iconColor: Theme.onSurface
            onClicked: Navigation.pop()
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: page.showBack ? 4 : 8
            text: page.title
            textFormat: Text.PlainText
            font: Theme.titleLarge
            color: Theme.onSurface
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            id: actionRow
            spacing: 4
        }
    }
}
