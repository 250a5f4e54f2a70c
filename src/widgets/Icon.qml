// A Material Icons glyph by its name: Icon { name: "grid_view"; size: 24; color: Theme.primary }
// The icon font has filled glyphs only; "settings_outlined" (the gear as an outline) is drawn here.
// Purely decorative for assistive technology; the control around it carries the name.
import QtQuick
import Nookmark.Theme

Text {
    id: icon
    property string name
    property real size: 24
    readonly property bool drawn: name === "settings_outlined"

    width: size
    height: size
    text: drawn ? "" : name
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

    Loader {
        anchors.fill: parent
        active: icon.drawn
        sourceComponent: outlinedGear
    }
    Component {
        id: outlinedGear
        // Eight teeth around a ring with a round hole, stroked in the icon's colour on a
        // 24-unit grid like the font's glyphs.
        Canvas {
            objectName: "outlinedGear"
            // Each Icon's Loader makes it in that Icon's context, so it cannot be a bound component.
            readonly property color strokeColor: icon.color // qmllint disable unqualified
            onStrokeColorChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var scale = Math.min(width, height) / 24
                ctx.scale(scale, scale)
                ctx.translate(12, 12)
                ctx.strokeStyle = strokeColor
                ctx.lineWidth = 2
                ctx.lineJoin = "round"
                var teeth = 8, outer = 9.6, root = 7.2, tipHalf = 0.2, rootHalf = 0.3
                var step = 2 * Math.PI / teeth
                ctx.beginPath()
                for (var i = 0; i < teeth; ++i) {
                    var a = i * step
                    ctx.arc(0, 0, root, a - step + rootHalf, a - rootHalf, false)
                    ctx.lineTo(outer * Math.cos(a - tipHalf), outer * Math.sin(a - tipHalf))
                    ctx.lineTo(outer * Math.cos(a + tipHalf), outer * Math.sin(a + tipHalf))
                }
                ctx.closePath()
                ctx.stroke()
                ctx.beginPath()
                ctx.arc(0, 0, 3.2, 0, 2 * Math.PI, false)
                ctx.stroke()
            }
        }
    }
}
