// One line of the About card: the icon in the accent colour, "Label: " in semi-bold, then the value,
// cut with an ellipsis. With `tappable` the row is a button (e.g. opens a tel: link).
//   ContactRow { iconName: "phone"; label: "Contact"; value: "+1 …"; tappable: true; onActivated: … }
import QtQuick
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets

Pressable {
    id: row
    property string iconName
    property string label
    property string value
    property bool tappable: false
    signal activated()

    implicitHeight: 36
    padding: 4
    hoverEnabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus

    Accessible.role: tappable ? Accessible.Link : Accessible.StaticText
    Accessible.name: label + ": " + value
    onClicked: if (row.tappable) row.activated()

    background: Rectangle {
        radius: 8
        color: row.tappable && (row.hovered || row.down) ? Theme.withAlpha(Theme.accent, row.down ? 0.14 : 0.08)
                                                         : Theme.transparent
        FocusRing { target: row; radius: 11 }
    }

    contentItem: RowLayout {
        spacing: 10
        Icon {
            name: row.iconName
            size: 18
            color: Theme.accent
        }
        Text {
            text: row.label + ": "
            textFormat: Text.PlainText
            font: Theme.withWeight(Theme.bodyMedium, Font.DemiBold)
            color: Theme.onSurface
        }
        Text {
            objectName: "value"
            Layout.fillWidth: true
            text: row.value
            textFormat: Text.PlainText
            font: Theme.bodyMedium
            color: row.tappable ? Theme.primary : Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
    }
}
