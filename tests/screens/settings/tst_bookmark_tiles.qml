import QtQuick
import QtQuick.Controls
import QtTest
import Nookmark.Ui
import Nookmark.Screens
import Nookmark.Test

TestCase {
    id: testCase
    name: "BookmarkTiles"
    width: 900
    height: 1800
    visible: true
    when: windowShown

    Component {
        id: screenComponent
        SettingsScreen { anchors.fill: parent }
    }

    property var appState
    property var screen

    // Three links: one new, one the library has (another spelling), the first one again.
    readonly property string bookmarkFile: "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
        + "<DT><H3>Talks</H3>\n<DL><p>\n"
        + "<DT><A HREF=\"https://new.example/talk\" ADD_DATE=\"1700000000\" TAGS=\"a,b\">New talk</A>\n"
        + "<DD>Worth a listen\n"
        + "<DT><A HREF=\"HTTPS://en.wikipedia.org/wiki/Rhetoric?utm_source=x\">Rhetoric again</A>\n"
        + "<DT><A HREF=\"https://new.example/talk?fbclid=abc\">New talk again</A>\n"
        + "<DT><A HREF=\"place:sort=8\">Most visited</A>\n"
        + "</DL><p>\n</DL><p>\n"

    function init() {
        TestSupport.reset()
        appState = TestSupport.freshAppState(true)
        screen = createTemporaryObject(screenComponent, testCase, { appState: appState })
        waitForRendering(screen)
    }
    function cleanup() {
        for (var dialog of [screen.csvDuplicateDialog, screen.bookmarkTiles.duplicateDialog]) {
            if (dialog.visible)
                dialog.close()
        }
        tryVerify(function() {
            var t = screen.bookmarkTiles.transferState
            return !t.importing && !t.exporting && !screen.screenState.importing
        }, 10000)
    }

    function tile(name) { return findChild(screen, name) }
    function text(item, name) { return findChild(item, name).text }
    function importBookmarks(content) {
        TestSupport.setPickedFile(TestSupport.writeDocument("bookmarks.html", content))
        mouseClick(tile("importBookmarksTile"))
    }

    function test_tiles() {
        compare(text(tile("importBookmarksTile"), "title"), "Import bookmarks (HTML)")
        compare(text(tile("importBookmarksTile"), "subtitle"), "From a browser's bookmark export")
        compare(text(tile("exportBookmarksTile"), "title"), "Export bookmarks (HTML)")
        verify(tile("importBookmarksTile").mapToItem(screen, 0, 0).y > tile("templateTile").mapToItem(screen, 0, 0).y)
        verify(tile("exportBookmarksTile").mapToItem(screen, 0, 0).y < tile("databaseTile").mapToItem(screen, 0, 0).y)
    }

    function test_importWithoutDuplicates() {
        importBookmarks("<DL><p><DT><H3>Cooking</H3><DL><p>"
                        + "<DT><A HREF=\"https://food.example/soup\" NOOKMARK_FAVOURITE=\"1\">Soup</A>"
                        + "<DT><A HREF=\"javascript:void(0)\">Bookmarklet</A></DL><p></DL><p>")
        tryCompare(Toast, "text", "Imported 1 bookmarks\nLeft out: 1 not a web link", 10000)
        verify(!screen.bookmarkTiles.duplicateDialog.visible)
        compare(appState.totalCount, 4)
        compare(appState.favCount, 2)
        // The folder became a category with the default colour.
        compare(String(appState.colorForCategory("Cooking")).toUpperCase(), "#9CA3AF")
    }

    function test_duplicatePrompt_data() {
        return [
            { tag: "Skip them", act: function(d) { mouseClick(d.skipButton) }, total: 4,
              message: "Imported 1 bookmarks\nLeft out: 2 already in your library, 1 not a web link" },
            { tag: "Enter skips", act: function(d) { keyClick(Qt.Key_Return) }, total: 4,
              message: "Imported 1 bookmarks\nLeft out: 2 already in your library, 1 not a web link" },
            { tag: "Import all", act: function(d) { mouseClick(d.importAllButton) }, total: 6,
              message: "Imported 3 bookmarks\nLeft out: 1 not a web link" },
            { tag: "Cancel", act: function(d) { mouseClick(d.cancelButton) }, total: 3, message: "Nothing imported" },
            { tag: "Escape cancels", act: function(d) { keyClick(Qt.Key_Escape) }, total: 3,
              message: "Nothing imported" },
        ]
    }
    function test_duplicatePrompt(data) {
        var dialog = screen.bookmarkTiles.duplicateDialog
        importBookmarks(bookmarkFile)
        tryCompare(dialog, "opened", true, 10000)
        compare(findChild(dialog.contentItem, "duplicateMessage").text, "2 of 3 are already in your library")
        tryVerify(function() { return dialog.skipButton.activeFocus }, 2000, "Skip them is the default")
        verify(findChild(tile("importBookmarksTile"), "busyIndicator").visible, "progress while asking")
        verify(!Toast.shown)
        data.act(dialog)
        tryCompare(Toast, "shown", true, 10000)
        compare(Toast.text, data.message)
        tryCompare(dialog, "visible", false)
        compare(appState.totalCount, data.total)
    }

    // The CSV import asks the same question, and says what it left out.
    function test_csvImportAsksToo() {
        var dialog = screen.csvDuplicateDialog
        TestSupport.setPickedFile(TestSupport.writeDocument("in.csv",
            "URL,Title\r\nhttps://example.com/article?fbclid=1,Again\r\nhttps://c.example,C\r\n"))
        mouseClick(tile("importTile"))
        tryCompare(dialog, "opened", true, 10000)
        compare(findChild(dialog.contentItem, "duplicateMessage").text, "1 of 2 are already in your library")
        mouseClick(dialog.skipButton)
        tryCompare(Toast, "text", "Imported 1 references\nLeft out: 1 already in your library", 10000)
        compare(appState.totalCount, 4)
    }

    function test_export() {
        TestSupport.setShareAccepts(true)
        mouseClick(tile("exportBookmarksTile"))
        tryCompare(Toast, "text", "Exported successfully", 10000)
        var shared = TestSupport.sharedFiles()
        compare(shared.length, 1)
        verify(/\/Nookmark_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.html$/.test(shared[0]), shared[0])
        compare(TestSupport.pickedExtensions().length, 0)
    }

    function test_importAsksForHtmlFiles() {
        TestSupport.setPickedFile(null)
        mouseClick(tile("importBookmarksTile"))
        tryCompare(Toast, "text", "Import cancelled or failed", 10000)
        compare(TestSupport.pickedExtensions(), ["html htm"])
    }
}
