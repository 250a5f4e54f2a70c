// One destination of the bottom navigation bar: a glyph in a pill indicator and a label below.
//   NavigationDestination { label: "Favourites"; iconName: "star_outline"; selectedIconName: "star"
//                           selected: state.selectedTab === 1; onClicked: state.selectTab(1) }
import QtQuick
import QtQuick.Templates as T
import Nookmark.Theme

// A tab button underneath, so screen readers get the page-tab role (a control's own type decides it).
T.TabButton {
    id: control
    property string label
    property string iconName
    property string selectedIconName: iconName
    property bool selected: false

    implicitWidth: 96
    implicitHeight: Theme.navigationBarHeight
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    // The button's own checked state is what screen readers are told (Quick Controls overrides
    // Accessible.checked with it); a press toggles it, so it is bound to the selection again.
    autoExclusive: false
    checked: selected
    onToggled: checked = Qt.binding(function() { return control.selected })

    Accessible.role: Accessible.PageTab
    Accessible.name: control.label
    Accessible.selected: control.selected
    // Like a click, a screen reader's press moves the focus here, off the view being left.
    Accessible.onPressAction: {
        control.forceActiveFocus(Qt.OtherFocusReason)
        control.clicked()
    }
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Item {}
    contentItem: Item {
        Rectangle {
            id: indicator
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: 64
            height: 32
            radius: 16
            color: control.selected ? Theme.navigationIndicator
                 : control.hovered ? Theme.withAlpha(Theme.onSurface, 0.08) : Theme.transparent
            Icon {
                anchors.centerIn: parent
                name: control.selected ? control.selectedIconName : control.iconName
                size: 24
                color: control.selected ? (Theme.isDark ? Theme.primary : Theme.onSecondaryContainer)
                                        : Theme.onSurfaceVariant
            }
            FocusRing { target: control; radius: 19 }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: indicator.bottom
            anchors.topMargin: 4
            text: control.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: control.selected ? Font.DemiBold : Font.Medium
            color: control.selected ? Theme.onSurface : Theme.onSurfaceVariant
        }
    }
}
