// The dashboard's toolbar: "{n} items" for the filtered list, beside it the tag filter's chip while
// one is on, the "Favourites" filter chip and the "Sort" menu with the current order marked.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Widgets

RowLayout {
    id: toolbar
    required property AppState appState
    readonly property alias sortMenu: sortMenu
    readonly property alias tagFilterChip: tagFilterChip

    // One entry of the sort menu; the mark shows the current order and is not a toggle of its own.
    component SortEntry: MenuItem {
        id: entry
        required property string key
        readonly property bool current: toolbar.appState.sortBy === key
        objectName: "sortEntry_" + key
        // The button's own checked state is what screen readers are told (Quick Controls overrides
        // Accessible.checked with it); a press toggles it, so it is bound to the order again.
        checkable: true
        checked: current
        onToggled: checked = Qt.binding(function() { return entry.current })
        leftPadding: 44
        implicitHeight: 40
        font: current ? Theme.withWeight(Theme.bodyMedium, Font.DemiBold) : Theme.bodyMedium
        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font: entry.font
            color: Theme.onSurface
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: entry.highlighted ? Theme.withAlpha(Theme.onSurface, 0.08) : Theme.transparent
        }
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
        Accessible.onPressAction: entry.triggered()
        indicator: Icon {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 18
            color: Theme.primary
            visible: entry.current
        }
        onTriggered: toolbar.appState.setSortBy(key)
    }

    // The frame of the two chips in the theme's chip look, with press and hover shading.
    component ChipFrame: Rectangle {
        id: frame
        required property AbstractButton chip
        property bool pressed: chip.down
        property color selectedColor: Theme.transparent
        property bool selected: false
        radius: Theme.chipRadius
        color: selected ? Theme.withAlpha(selectedColor, 0.18) : Theme.chipBackground
        border.width: 1
        border.color: selected ? Theme.withAlpha(selectedColor, 0.7) : Theme.outlineVariant
        StateLayer {
            target: frame.chip
            radius: parent.radius
            color: Theme.onSurface
            pressed: frame.pressed
            hoverOpacity: 0.06
            pressedOpacity: 0.12
        }
        FocusRing { target: frame.chip; radius: frame.radius + 3 }
    }

    spacing: 8

    Text {
        objectName: "itemCount"
        text: toolbar.appState.filtered.count + " items"
        textFormat: Text.PlainText
        font: Theme.titleSmall
        color: Theme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    TagFilterChip {
        id: tagFilterChip
        objectName: "tagFilterChip"
        maximumLabelWidth: Math.max(60, toolbar.width / 3)
        appState: toolbar.appState
    }

    Item { Layout.fillWidth: true }

    BrokenLinksChip {
        objectName: "brokenLinksChip"
        appState: toolbar.appState
    }

    Pressable {
        id: favouritesChip
        objectName: "favouritesChip"
        readonly property bool selected: toolbar.appState.favouritesOnly
        // As with the sort entries, the button's own checked state is what screen readers are told.
        checkable: true
        checked: selected
        onToggled: checked = Qt.binding(function() { return favouritesChip.selected })
        implicitHeight: 32
        implicitWidth: favRow.implicitWidth + 20
        Accessible.role: Accessible.CheckBox
        Accessible.name: "Favourites"
        onClicked: toolbar.appState.setFavouritesOnly(!selected)

        background: ChipFrame {
            chip: favouritesChip
            selected: favouritesChip.selected
            selectedColor: Theme.favourite
        }
        contentItem: Item {
            Row {
                id: favRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    objectName: "favouritesChipStar"
                    anchors.verticalCenter: parent.verticalCenter
                    name: favouritesChip.selected ? "star" : "star_outline"
                    size: 16
                    color: Theme.favourite
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Favourites"
                    textFormat: Text.PlainText
                    font: Theme.labelLarge
                    color: Theme.onSurface
                }
            }
        }
    }

    Pressable {
        id: sortChip
        objectName: "sortChip"
        implicitHeight: 32
        implicitWidth: sortRow.implicitWidth + 20
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: "Sort"
        onClicked: sortMenu.open()

        background: ChipFrame {
            chip: sortChip
            pressed: sortChip.down || sortMenu.visible
        }
        contentItem: Item {
            Row {
                id: sortRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sort"
                    size: 16
                    color: Theme.onSurfaceVariant
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sort"
                    textFormat: Text.PlainText
                    font: Theme.labelLarge
                    color: Theme.onSurface
                }
            }
        }

        Menu {
            id: sortMenu
            objectName: "sortMenu"
            y: sortChip.height + 4
            x: sortChip.width - width
            topPadding: 6
            bottomPadding: 6
            background: Rectangle {
                implicitWidth: 220
                radius: 10
                color: Theme.surfaceContainerHigh
                border.width: 1
                border.color: Theme.outlineVariant
            }
            // Opens on the current order, so the keyboard starts there too.
            onAboutToShow: {
                for (var i = 0; i < count; ++i) {
                    // Qt 6.4's type assertions return null for inline components.
                    if (itemAt(i).current) // qmllint disable type
                        currentIndex = i
                }
            }
            SortEntry { text: "Newest first"; key: "newest" }
            SortEntry { text: "Oldest first"; key: "oldest" }
            SortEntry { text: "By title A–Z"; key: "title" }
            SortEntry { text: "By category"; key: "category" }
            SortEntry { text: "Favourites first"; key: "favourite" }
        }
    }
}
