// A text field in the theme's input look (filled, radius 10, padding 14/12, focus border).
//   AppTextField { placeholderText: "https://…"; iconName: "link"; onAccepted: ... }
// `label` (or else the placeholder) is the accessible name. Set `plain: true` for a field without
// border or fill, e.g. inside the app bar. `invalid: true` draws the border in the error colour.
import QtQuick
import QtQuick.Controls
import Nookmark.Theme

TextField {
    id: field
    property string iconName
    property string label
    property bool plain: false
    property bool invalid: false

    leftPadding: (plain ? 4 : Theme.inputPaddingHorizontal) + (iconName.length > 0 ? 32 : 0)
    rightPadding: plain ? 4 : Theme.inputPaddingHorizontal
    topPadding: plain ? 8 : Theme.inputPaddingVertical
    bottomPadding: plain ? 8 : Theme.inputPaddingVertical
    font: Theme.bodyLarge
    color: Theme.onSurface
    placeholderTextColor: Theme.onSurfaceVariant
    selectionColor: Theme.withAlpha(Theme.accent, 0.4)
    selectedTextColor: Theme.onSurface
    selectByMouse: true
    verticalAlignment: TextInput.AlignVCenter

    Accessible.role: Accessible.EditableText
    Accessible.name: label.length > 0 ? label : placeholderText

    background: InputFrame {
        implicitWidth: 200
        implicitHeight: 48
        focused: field.activeFocus
        invalid: field.invalid
        plain: field.plain
        iconName: field.iconName
    }
}
