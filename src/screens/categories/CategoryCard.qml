// One category on the category page: colour circle (pipette), name and count, the colour text
// chip, "Change colour" and "Delete category". A tap on the circle, the palette button or the
// card asks for the colour dialog.
//   CategoryCard { entry: { name, color_hex, count, color, countText } }
import QtQuick
import QtQuick.Layouts
import Nookmark.Models
import Nookmark.Theme
import Nookmark.Widgets

Pressable {
    id: card
    property var entry: ({})
    readonly property color entryColor: entry.color !== undefined ? entry.color : CategoryPalette.defaultColor
    signal pickColorRequested()
    signal deleteRequested()

    objectName: "categoryCard_" + entry.name
    implicitHeight: 72
    padding: 12
    leftPadding: 14

    Accessible.name: entry.name + ", " + entry.countText
    onClicked: card.pickColorRequested()

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.cardBackground
        border.width: Theme.cardBorderWidth
        border.color: Theme.cardBorder
        StateLayer {
            target: card
            radius: parent.radius
            color: Theme.onSurface
            hoverOpacity: 0.04
            pressedOpacity: 0.08
        }
        FocusRing { target: card; radius: Theme.cardRadius + 3 }
    }

    contentItem: RowLayout {
        spacing: 14

        Pressable {
            id: circle
            objectName: "colorCircle"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            tooltip: "Tap to change colour"
            onClicked: card.pickColorRequested()

            background: Item {
                // A soft glow of the same colour, a little below the circle.
                Repeater {
                    model: [{ grow: 8, alpha: 0.10 }, { grow: 4, alpha: 0.18 }]
                    Rectangle {
                        required property var modelData
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 3
                        width: parent.width + modelData.grow
                        height: width
                        radius: width / 2
                        color: Theme.withAlpha(card.entryColor, modelData.alpha)
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: card.entryColor
                }
                FocusRing { target: circle; radius: 25 }
            }
            contentItem: Icon {
                name: "colorize"
                size: 20
                color: Theme.onColorFill
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "name"
                Layout.fillWidth: true
                text: card.entry.name !== undefined ? DisplayText.cut(card.entry.name) : ""
                textFormat: Text.PlainText
                font: Theme.titleMedium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text {
                objectName: "countText"
                Layout.fillWidth: true
                text: card.entry.countText !== undefined ? card.entry.countText : ""
                textFormat: Text.PlainText
                font: Theme.bodySmall
                color: Theme.textMuted
                elide: Text.ElideRight
            }
        }

        Rectangle {
            objectName: "colorChip"
            Layout.preferredWidth: chipText.implicitWidth + 14
            Layout.preferredHeight: chipText.implicitHeight + 6
            radius: Theme.chipRadius
            color: Theme.withAlpha(card.entryColor, 0.14)
            Text {
                id: chipText
                objectName: "colorText"
                anchors.centerIn: parent
                text: card.entry.color_hex !== undefined ? card.entry.color_hex : ""
                textFormat: Text.PlainText
                font.family: Theme.monospaceFamily
                font.pixelSize: 12
                font.weight: Font.Bold
                color: card.entryColor
            }
        }

        IconButton {
            objectName: "changeColourButton"
            iconName: "palette"
            tooltip: "Change colour"
            iconSize: 22
            onClicked: card.pickColorRequested()
        }
        IconButton {
            objectName: "deleteCategoryButton"
            iconName: "delete_outline"
            tooltip: "Delete category"
            iconSize: 22
            iconColor: Theme.destructiveLight
            onClicked: card.deleteRequested()
        }
    }
}
