// The bar at the top of a page: put its items in it, left to right, e.g.
//   header: AppBar { IconButton { iconName: "arrow_back"; tooltip: "Back" }
//                    Text { text: "Title"; Layout.fillWidth: true } }
// Items are laid out by a RowLayout (use Layout.fillWidth on the one that should stretch).
import QtQuick
import QtQuick.Layouts
import Nookmark.Theme

Rectangle {
    id: bar
    default property alias content: row.data
    // Raised look while content scrolls beneath it.
    property bool scrolledUnder: false

    implicitHeight: Theme.appBarHeight
    color: Theme.appBar
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
        visible: bar.scrolledUnder
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 4
    }
}
