#pragma once

#include "bookmarks/bookmark_file_reader.h"
#include "models/reference.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Moves the library in and out of browser bookmark files: the file dialog and the file work, the
// reading and writing on a worker thread. One instance per process; holds no state; every
// operation reports its outcome through its result only.
class BookmarkService
{
public:
    static BookmarkService &instance();

    struct ImportResult
    {
        enum class Outcome {
            Imported, // read holds what the file gave, possibly nothing
            Cancelled, // no file was picked
            Unreadable, // the file could not be read
        };
        Outcome outcome = Outcome::Imported;
        BookmarkFileReader::Result read;
        QString reason; // for Unreadable, for the log
    };

    struct FileResult
    {
        QString path;
        QString failure; // for the log
        [[nodiscard]] bool ok() const { return failure.isEmpty(); }
    };

    BookmarkService(const BookmarkService &) = delete;
    BookmarkService &operator=(const BookmarkService &) = delete;

    // Lets the user pick an .html or .htm file and reads it (BookmarkFileReader::read).
    QCoro::Task<ImportResult> importFromFile(QStringList categories, qint64 firstSerial);
    // The same for a file already chosen (e.g. dropped on the window).
    QCoro::Task<ImportResult> importFile(QString path, QStringList categories, qint64 firstSerial);
    // Writes "Nookmark_{timestamp}.html" into the documents directory and shows it the way the CSV
    // export is shown (the share layer); ok when both succeeded.
    QCoro::Task<FileResult> exportAndReveal(QList<Reference> references, QStringList categoryOrder);

    // "Nookmark_2024-05-01T09-30-00.html" for that local time.
    [[nodiscard]] static QString exportFileName(const QDateTime &localTime);
    // The extensions the file dialog offers.
    [[nodiscard]] static QString fileExtensions();

private:
    BookmarkService() = default;
};
