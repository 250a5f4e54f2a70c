// The dashboard's category bar: "All" and one chip per category that has references, in code-unit
// order, each with its number of references. Tapping a chip sets the category filter.
import QtQuick
import Nookmark.Models
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Screens

ListView {
    id: bar
    required property AppState appState
    readonly property alias barState: barState

    implicitHeight: 32
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // Every chip is made: the bar is short, and keyboard focus should reach each of them.
    cacheBuffer: 100000
    model: ["All", ...barState.names]
    activeFocusOnTab: false

    CategoryBarState {
        id: barState
        appState: bar.appState
    }

    delegate: CategoryChip {
        required property string modelData
        objectName: "chip_" + modelData
        name: modelData
        readonly property bool isAll: index === 0
        required property int index
        chipColor: isAll ? Theme.primary
                         : barState.colors[modelData] !== undefined ? barState.colors[modelData] : CategoryPalette.defaultColor
        selected: modelData === bar.appState.selectedCategory
        countText: isAll || barState.counts[modelData] === undefined ? "" : String(barState.counts[modelData])
        onClicked: bar.appState.setCategory(isAll ? "All" : modelData)
        onActiveFocusChanged: if (activeFocus) bar.positionViewAtIndex(index, ListView.Contain)
    }
}
