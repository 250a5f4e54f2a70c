#pragma once

#include "models/reference.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Moves the library in and out of CSV files: export (and share), template, import.
// One instance per process; holds no state. Every operation reports its outcome through its
// result only. Building, parsing and file work run on a worker thread.
class CsvService
{
public:
    static CsvService &instance();

    // What an import came to: the records read, or why there are none.
    struct ImportResult
    {
        enum class Outcome {
            Imported, // references holds the records, possibly none
            Cancelled, // no file was picked
            Unreadable, // the file could not be read or is not UTF-8
            UnclosedQuote, // a quoted cell that starts on line runs to the end of the file
            NoKnownColumns, // the header names none of importColumnTitles()
        };
        Outcome outcome = Outcome::Imported;
        QList<Reference> references;
        qsizetype line = 0;
        QString reason; // for Unreadable: what the system or the decoder said, for the log
    };

    // What writing (and sharing) a file came to: its path, or why it failed (for the log). A file
    // written but not taken by the share sheet is ok and not shared.
    struct FileResult
    {
        QString path;
        QString failure;
        bool shared = false;
        [[nodiscard]] bool ok() const { return failure.isEmpty(); }
    };

    CsvService(const CsvService &) = delete;
    CsvService &operator=(const CsvService &) = delete;

    // Writes "Nookmark_{timestamp}.csv" into the documents directory.
    QCoro::Task<FileResult> exportToFile(QList<Reference> references);
    // Exports, then offers the file through the share sheet; ok once the file is written, shared
    // when the system took it too.
    QCoro::Task<FileResult> shareExport(QList<Reference> references);
    // Writes "Nookmark_Template.csv" into the documents directory.
    QCoro::Task<FileResult> downloadTemplate();
    // Lets the user pick a CSV file and reads it into new references. Nothing is kept from a file
    // that fails: an import is all or nothing.
    QCoro::Task<ImportResult> importFromFile();
    // The same for a file already chosen (e.g. dropped on the window).
    QCoro::Task<ImportResult> importFile(QString path);

    // The pure steps, for callers that already are off the UI thread (and for the bench).
    // Export text: header and one row per reference, no byte-order mark.
    [[nodiscard]] static QString exportText(const QList<Reference> &references);
    [[nodiscard]] static QString templateText();
    // Byte-order mark followed by the text in UTF-8.
    [[nodiscard]] static QByteArray fileBytes(const QString &text);
    // Import of a whole file's bytes.
    [[nodiscard]] static ImportResult readReferences(const QByteArray &bytes);
    // The header titles an import recognises (in any letter case), URL and Title first.
    [[nodiscard]] static QStringList importColumnTitles();
    // "Nookmark_2024-05-01T09-30-00.csv" for that local time.
    [[nodiscard]] static QString exportFileName(const QDateTime &localTime);
    // The extension the file dialog offers.
    [[nodiscard]] static QString fileExtensions();

private:
    CsvService() = default;
};
