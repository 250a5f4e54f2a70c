// A caption above a group of settings: SectionHeader { title: "Appearance" }
import QtQuick
import Nookmark.Theme

Text {
    property string title
    text: title.toUpperCase()
    textFormat: Text.PlainText
    topPadding: 20
    bottomPadding: 8
    leftPadding: 4
    font.family: Theme.fontFamily
    font.pixelSize: 12
    font.weight: Font.Bold
    font.letterSpacing: 1.2
    color: Theme.onSurfaceVariant
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
