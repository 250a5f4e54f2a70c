// One row of the settings tab, drawn as a card: a tinted square with the icon in the accent
// colour, the title over the subtitle, and at the right the trailing control, else a chevron when
// the row is tappable. `busy` puts a progress indicator in the chevron's place.
//   SettingTile { iconName: "upload"; accentColor: Theme.importTint; title: "Import from CSV"
//                 subtitle: "…"; tappable: true; onActivated: state.importCsv() }
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets

Pressable {
    id: tile
    property string iconName
    property color accentColor: Theme.primary
    property string title
    property string subtitle
    property color titleColor: Theme.textPrimary
    property Component trailing: null
    property bool tappable: false
    property bool busy: false
    signal activated()

    implicitHeight: Math.max(68, row.implicitHeight + topPadding + bottomPadding)
    padding: 12
    leftPadding: 16
    rightPadding: 12
    hoverEnabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus

    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: title
    Accessible.description: subtitle
    onClicked: if (tile.tappable) tile.activated()

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.cardBackground
        border.width: Theme.cardBorderWidth
        border.color: Theme.cardBorder
        StateLayer {
            target: tile
            radius: parent.radius
            color: Theme.onSurface
            pressed: tile.tappable && tile.down
            hoverOpacity: 0.04
            pressedOpacity: 0.08
        }
        FocusRing { target: tile; radius: Theme.cardRadius + 3 }
    }

    contentItem: RowLayout {
        id: row
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: Theme.withAlpha(tile.accentColor, 0.15)
            Icon {
                anchors.centerIn: parent
                name: tile.iconName
                size: 22
                color: tile.accentColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: tile.title
                textFormat: Text.PlainText
                font: Theme.withWeight(Theme.titleSmall, Font.DemiBold)
                color: tile.titleColor
                elide: Text.ElideRight
            }
            Text {
                objectName: "subtitle"
                Layout.fillWidth: true
                text: tile.subtitle
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.textMuted
                elide: Text.ElideRight
            }
        }
        Loader {
            id: trailingLoader
            active: tile.trailing !== null
            sourceComponent: tile.trailing
        }
        BusyIndicator {
            objectName: "busyIndicator"
            visible: tile.busy
            running: tile.busy
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            Accessible.name: "Working"
        }
        Icon {
            objectName: "chevron"
            visible: tile.trailing === null && tile.tappable && !tile.busy
            name: "chevron_right"
            size: 24
            color: Theme.textMuted
        }
    }
}
