#pragma once

#include "models/reference.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Moves the library in and out of CSV files: export (and share), template, import.
// One instance per process; holds no state. Every operation reports its outcome through its
// result only. Building, parsing and file work run on a worker thread.
class CsvService
{
public:
    static CsvService &instance();

    CsvService(const CsvService &) = delete;
    CsvService &operator=(const CsvService &) = delete;

    // Writes "Nookmark_{timestamp}.csv" into the documents directory; its path, or nullopt.
    QCoro::Task<std::optional<QString>> exportToFile(QList<Reference> references);
    // Exports, then offers the file through the share sheet; true when both succeeded.
    QCoro::Task<bool> shareExport(QList<Reference> references);
    // Writes "Nookmark_Template.csv" into the documents directory; its path, or nullopt.
    QCoro::Task<std::optional<QString>> downloadTemplate();
    // Lets the user pick a CSV file and reads it into new references; nullopt when cancelled or failed.
    QCoro::Task<std::optional<QList<Reference>>> importFromFile();

    // The pure steps, for callers that already are off the UI thread (and for the bench).
    // Export text: header and one row per reference, no byte-order mark.
    [[nodiscard]] static QString exportText(const QList<Reference> &references);
    [[nodiscard]] static QString templateText();
    // Byte-order mark followed by the text in UTF-8.
    [[nodiscard]] static QByteArray fileBytes(const QString &text);
    // Import of a whole file's bytes; nullopt when they are not UTF-8.
    [[nodiscard]] static std::optional<QList<Reference>> readReferences(const QByteArray &bytes);
    // "Nookmark_2024-05-01T09-30-00.csv" for that local time.
    [[nodiscard]] static QString exportFileName(const QDateTime &localTime);

private:
    CsvService() = default;
};
