// Placeholder tab of the home screen; replaced by its own view. Given the one AppState.
import QtQuick
import Nookmark

Item {
    required property AppState appState
}
