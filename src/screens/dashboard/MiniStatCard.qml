// One statistic of the dashboard: glyph and label on the first line, the value large below.
//   MiniStatCard { label: "Total"; value: String(appState.totalCount); glyph: "bookmark"; tint: Theme.accent }
import QtQuick
import QtQuick.Layouts
import Nookmark.Theme
import Nookmark.Widgets

Rectangle {
    id: card
    property string label
    property string value
    property string glyph
    property color tint: Theme.accent

    implicitHeight: column.implicitHeight + 20
    implicitWidth: column.implicitWidth + 24
    radius: Theme.cardRadius
    color: Theme.cardBackground
    border.width: Theme.cardBorderWidth
    border.color: Theme.cardBorder

    Accessible.role: Accessible.StaticText
    Accessible.name: card.label + ": " + card.value

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 4
        RowLayout {
            spacing: 6
            Icon {
                name: card.glyph
                size: 16
                color: card.tint
            }
            Text {
                objectName: "statLabel"
                Layout.fillWidth: true
                text: card.label
                textFormat: Text.PlainText
                font: Theme.labelMedium
                color: Theme.textMuted
                elide: Text.ElideRight
            }
        }
        Text {
            objectName: "statValue"
            text: card.value
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Bold
            color: Theme.onSurface
        }
    }
}
