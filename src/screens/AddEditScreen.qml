// Placeholder add/edit page; replaced by the editing view. Pushed with
//   { appState }                    add mode
//   { appState, initialUrl: url }   add mode from quick paste
//   { appState, reference: ref }    edit mode
import QtQuick
import Nookmark

AppPage {
    required property AppState appState
    property var reference: null
    property string initialUrl
    title: reference ? "Edit Reference" : "Add Reference"
}
