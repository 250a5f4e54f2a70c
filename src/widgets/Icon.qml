// A Material Icons glyph by its name: Icon { name: "grid_view"; size: 24; color: Theme.primary }
// Purely decorative for assistive technology; the control around it carries the name.
import QtQuick
import Nookmark

Text {
    id: icon
    property string name
    property real size: 24

    width: size
    height: size
    text: name
    color: Theme.onSurface
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    font.weight: Font.Normal
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    // Without the icon font the name would spill out as plain text.
    clip: true
    Accessible.ignored: true
}
