// A coloured tile that tells the kind of link: SourceIcon { reference: model.reference; size: 34 }
// (or set sourceType directly: "youtube", "maps", "wikipedia", "news", "google", "image", "web").
import QtQuick
import Nookmark.Theme

Rectangle {
    id: tile
    property var reference: null
    property string sourceType: reference ? String(reference.sourceType) : "web"
    property real size: 34

    // Exact, case-sensitive matches in table order; anything else is the web globe.
    function _icon(type) {
        if (type === "youtube") return "play_circle_filled"
        if (type === "maps") return "place"
        if (type === "wikipedia") return "menu_book"
        if (type === "news") return "article"
        if (type === "google") return "g_mobiledata"
        if (type === "image") return "image"
        return "language"
    }
    function _bgColor(type) {
        if (type === "youtube") return Theme.sourceYouTube
        if (type === "maps") return Theme.sourceMaps
        if (type === "wikipedia") return Theme.sourceWikipedia
        if (type === "news") return Theme.sourceNews
        if (type === "google") return Theme.sourceGoogle
        if (type === "image") return Theme.sourceImage
        return Theme.sourceWeb
    }

    readonly property string glyph: _icon(sourceType)

    width: size
    height: size
    radius: size / 4
    color: _bgColor(sourceType)

    Accessible.role: Accessible.Graphic
    Accessible.name: sourceType

    Icon {
        objectName: "glyph"
        anchors.centerIn: parent
        name: tile.glyph
        size: tile.size / 2
        color: Theme.onColorFill
    }
}
