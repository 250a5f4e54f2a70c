// Placeholder category manager page; replaced by its own view. Pushed with no properties.
import QtQuick
import Nookmark

AppPage {
    title: "Manage Categories"
}
