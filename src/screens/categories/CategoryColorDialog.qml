// The colour dialog of the category page: a dot in the category's colour and its name as the title,
// the colour picker starting at that colour, "Cancel" and "Apply". Shown for `request`
// (CategoryScreenState.colorDialog) about `entry`; "Apply" answers with the picked colour.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Models
import Nookmark.Theme
import Nookmark.Widgets

RequestDialog {
    id: dialog
    property var entry: ({})
    readonly property alias picker: picker

    title: entry.name !== undefined ? entry.name : ""
    acceptText: "Apply"
    answer: picker.color

    header: RowLayout {
        spacing: 12
        Rectangle {
            objectName: "titleDot"
            Layout.leftMargin: 24
            Layout.topMargin: 24
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            radius: 10
            color: dialog.entry.color !== undefined ? dialog.entry.color : CategoryPalette.defaultColor
        }
        Text {
            Layout.fillWidth: true
            Layout.rightMargin: 24
            Layout.topMargin: 24
            text: DisplayText.cut(dialog.title)
            textFormat: Text.PlainText
            font: Theme.headlineSmall
            color: Theme.onSurface
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    ScrollView {
        id: scroller
        width: dialog.availableWidth
        implicitHeight: Math.min(picker.implicitHeight, (dialog.parent ? dialog.parent.height : 600) - 260)
        contentWidth: availableWidth
        clip: true
        ColorPicker {
            id: picker
            width: scroller.availableWidth
        }
    }

    onAboutToShow: picker.setColor(entry.color !== undefined ? entry.color : CategoryPalette.defaultColor)
}
