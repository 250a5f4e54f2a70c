// Everything of the dashboard above the cards: the four statistics, the toolbar, the category bar,
// and, when there are no cards to show, the loading indicator or the empty state in their place.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Widgets

Column {
    id: header
    required property AppState appState
    // "loading", "cards" or "empty"
    required property string content
    property real placeholderHeight: 300
    readonly property real topHeight: top.implicitHeight + header.topPadding
    readonly property alias toolbar: toolbar
    signal addFirstReference()

    topPadding: 16
    bottomPadding: 12
    spacing: 0

    ColumnLayout {
        id: top
        x: 16
        width: header.width - 32
        spacing: 14

        RowLayout {
            objectName: "statistics"
            Layout.fillWidth: true
            spacing: 10
            MiniStatCard {
                objectName: "statTotal"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Total"
                glyph: "bookmark"
                tint: Theme.accent
                value: String(header.appState.totalCount)
            }
            MiniStatCard {
                objectName: "statCategories"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Categories"
                glyph: "category"
                tint: Theme.statCategoriesTint
                value: String(header.appState.catCount)
            }
            MiniStatCard {
                objectName: "statFavourites"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Favourites"
                glyph: "star"
                tint: Theme.favourite
                value: String(header.appState.favCount)
            }
            MiniStatCard {
                objectName: "statYouTube"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "YouTube"
                glyph: "play_circle_filled"
                tint: Theme.statYouTubeTint
                value: String(header.appState.ytCount)
            }
        }

        DashboardToolbar {
            id: toolbar
            objectName: "toolbar"
            Layout.fillWidth: true
            appState: header.appState
        }

        CategoryBar {
            objectName: "categoryBar"
            Layout.fillWidth: true
            appState: header.appState
        }
    }

    Item {
        objectName: "contentPlaceholder"
        width: header.width
        height: header.content === "cards" ? 0 : header.placeholderHeight
        visible: header.content !== "cards"

        BusyIndicator {
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            running: header.content === "loading"
            visible: running
            Accessible.name: "Loading"
        }

        Column {
            objectName: "emptyState"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 14
            visible: header.content === "empty"

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "bookmark_add"
                size: 72
                color: Theme.withAlpha(Theme.onSurfaceVariant, 0.3)
            }
            Text {
                objectName: "emptyMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: header.appState.searchQuery.length > 0
                      ? "No results for \"" + header.appState.searchQuery + "\""
                      : "No references yet\nTap + to add your first one"
                font: Theme.bodyLarge
                lineHeight: 1.2
                color: Theme.textMuted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AppButton {
                objectName: "addFirstButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: header.appState.searchQuery.length === 0
                text: "Add first reference"
                iconName: "add"
                onClicked: header.addFirstReference()
            }
        }
    }
}
