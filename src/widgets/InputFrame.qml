// The theme's input look behind a field: filled, radius 10, a border that thickens and takes the
// focus colour while `focused` (the error colour while `invalid`), and an optional leading glyph,
// centred unless `iconY` places it.
//   background: InputFrame { focused: myField.activeFocus; iconName: "link" }
// `plain: true` drops fill and border (a field inside the app bar).
import QtQuick
import Nookmark.Theme

Rectangle {
    id: frame
    property bool focused: false
    property bool invalid: false
    property bool plain: false
    property string iconName
    property real iconY: (height - glyph.height) / 2

    radius: Theme.inputRadius
    color: plain ? Theme.transparent : Theme.inputFill
    border.width: plain ? 0 : focused || invalid ? Theme.inputFocusBorderWidth : Theme.inputBorderWidth
    border.color: invalid ? Theme.error : focused ? Theme.inputFocusBorder : Theme.inputBorder

    Icon {
        id: glyph
        visible: frame.iconName.length > 0
        name: frame.iconName
        size: 20
        color: Theme.onSurfaceVariant
        x: frame.plain ? 4 : Theme.inputPaddingHorizontal
        y: frame.iconY
    }
}
