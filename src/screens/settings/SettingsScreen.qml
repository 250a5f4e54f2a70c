// The Settings tab: theme switch, the CSV actions, where the data lives, the reset, and the About
// card. Given the one AppState; the flows live in SettingsScreenState.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nookmark.Library
import Nookmark.Theme
import Nookmark.Widgets
import Nookmark.Screens

Item {
    id: screen
    required property AppState appState
    readonly property SettingsScreenState screenState: stateObject
    readonly property alias resetDialog: resetDialog
    readonly property alias csvDuplicateDialog: csvDuplicateDialog
    readonly property alias bookmarkTiles: bookmarkTiles
    readonly property alias backupTiles: backupTiles
    readonly property alias flickable: flickable
    readonly property Flickable scrollingContent: flickable

    SettingsScreenState {
        id: stateObject
        appState: screen.appState
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(flickable.width - 32, 720)
            x: (flickable.width - width) / 2
            y: 8
            spacing: 8

            SectionHeader { title: "Appearance" }
            SettingTile {
                objectName: "darkModeTile"
                Layout.fillWidth: true
                iconName: screen.appState.isDarkMode ? "dark_mode" : "light_mode"
                title: "Dark Mode"
                subtitle: screen.appState.isDarkMode ? "Dark theme active" : "Light theme active"
                trailing: Component {
                    AppSwitch {
                        objectName: "darkModeSwitch"
                        // SettingTile's Loader makes this, so it cannot be a bound component.
                        checked: screen.appState.isDarkMode // qmllint disable unqualified
                        Accessible.name: "Dark Mode"
                        onToggled: screen.appState.toggleDarkMode() // qmllint disable unqualified
                    }
                }
            }

            SectionHeader { title: "Data Management" }
            SettingTile {
                objectName: "exportTile"
                Layout.fillWidth: true
                iconName: "download"
                accentColor: Theme.exportTint
                title: "Export to CSV"
                subtitle: "Download all " + screen.appState.totalCount + " references"
                tappable: true
                busy: stateObject.exporting
                onActivated: stateObject.exportCsv()
            }
            SettingTile {
                objectName: "importTile"
                Layout.fillWidth: true
                iconName: "upload"
                accentColor: Theme.importTint
                title: "Import from CSV"
                subtitle: "Add references from a spreadsheet file"
                tappable: true
                busy: stateObject.importing
                onActivated: stateObject.importCsv()
            }
            SettingTile {
                objectName: "templateTile"
                Layout.fillWidth: true
                iconName: "file_download"
                accentColor: Theme.templateTint
                title: "Download Template"
                subtitle: "Get a blank CSV template for import"
                tappable: true
                busy: stateObject.writingTemplate
                onActivated: stateObject.downloadTemplate()
            }
            BookmarkTiles {
                id: bookmarkTiles
                Layout.fillWidth: true
                appState: screen.appState
            }
            LinkCheckTile {
                Layout.fillWidth: true
                appState: screen.appState
            }

            SectionHeader { title: "Sync & Backup" }
            SettingTile {
                objectName: "databaseTile"
                Layout.fillWidth: true
                iconName: "cloud_done"
                accentColor: Theme.databaseTint
                title: "Local Database"
                subtitle: "All data stored securely on this device"
                trailing: Component {
                    Rectangle {
                        objectName: "activeChip"
                        implicitWidth: activeText.implicitWidth + 16
                        implicitHeight: activeText.implicitHeight + 6
                        radius: Theme.chipRadius
                        color: Theme.activeChip
                        Text {
                            id: activeText
                            anchors.centerIn: parent
                            text: "Active"
                            textFormat: Text.PlainText
                            font: Theme.labelSmall
                            color: Theme.onColorFill
                        }
                    }
                }
            }
            BackupTiles {
                id: backupTiles
                Layout.fillWidth: true
                appState: screen.appState
            }

            SectionHeader { title: "Danger Zone" }
            SettingTile {
                objectName: "resetTile"
                Layout.fillWidth: true
                iconName: "delete_forever"
                accentColor: Theme.destructive
                titleColor: Theme.destructive
                title: "Reset All Data"
                subtitle: "Permanently delete all references"
                tappable: true
                busy: stateObject.resetting
                onActivated: stateObject.confirmReset()
            }

            SectionHeader { title: "About" }
            Rectangle {
                objectName: "aboutCard"
                Layout.fillWidth: true
                implicitHeight: about.implicitHeight + 40
                radius: 16
                color: Theme.withAlpha(Theme.accent, 0.08)
                border.width: 1
                border.color: Theme.withAlpha(Theme.accent, 0.2)

                ColumnLayout {
                    id: about
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 14

                    RowLayout {
                        spacing: 14
                        Rectangle {
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48
                            radius: 12
                            color: Theme.accent
                            Icon { anchors.centerIn: parent; name: "bookmark"; size: 26; color: Theme.onAccent }
                        }
                        ColumnLayout {
                            spacing: 2
                            Text {
                                text: "Nookmark App"
                                textFormat: Text.PlainText
                                font: Theme.withWeight(Theme.titleMedium, Font.Bold)
                                color: Theme.onSurface
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Text {
                                text: "Version " + stateObject.version
                                textFormat: Text.PlainText
                                font: Theme.bodySmall
                                color: Theme.textMuted
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "A Personal Knowledge Management (PKM) tool for public speakers, writers and anyone who would like to have information at fingertips."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodyMedium
                        color: Theme.onSurfaceVariant
                        lineHeight: 1.2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.divider
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        ContactRow {
                            objectName: "developerRow"
                            Layout.fillWidth: true
                            iconName: "person"
                            label: "Developed by"
                            value: stateObject.developerName
                        }
                        ContactRow {
                            objectName: "phoneRow"
                            Layout.fillWidth: true
                            iconName: "phone"
                            label: "Contact"
                            value: stateObject.contactPhone
                            tappable: true
                            onActivated: stateObject.callContactPhone()
                        }
                        ContactRow {
                            objectName: "emailRow"
                            Layout.fillWidth: true
                            iconName: "email"
                            label: "Email"
                            value: stateObject.contactEmail
                            tappable: true
                            onActivated: stateObject.emailContact()
                        }
                    }
                }
            }
        }
    }

    ResetDataDialog {
        id: resetDialog
        request: stateObject.resetDialog
    }
    DuplicateImportDialog {
        id: csvDuplicateDialog
        question: stateObject.duplicateQuestion
    }
}
