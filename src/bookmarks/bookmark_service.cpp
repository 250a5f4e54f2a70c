#include "bookmarks/bookmark_service.h"

#include "bookmarks/bookmark_file_writer.h"
#include "platform/platform.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

BookmarkService::ImportResult readFile(
    const QString &path, const QStringList &categories, qint64 firstSerial, const Timestamp &now)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { BookmarkService::ImportResult::Outcome::Unreadable, {}, path + u": "_s + file.errorString() };
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return { BookmarkService::ImportResult::Outcome::Unreadable, {}, path + u": "_s + file.errorString() };
    return { BookmarkService::ImportResult::Outcome::Imported,
        BookmarkFileReader::read(bytes, categories, firstSerial, now), {} };
}

// Replaces a file of that name only once every byte is written; otherwise an earlier one stays.
QString writeFile(const QString &path, const QList<Reference> &references, const QStringList &categoryOrder)
{
    const QByteArray bytes = BookmarkFileWriter::write(references, categoryOrder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    return file.commit() ? QString() : file.errorString();
}

} // namespace

BookmarkService &BookmarkService::instance()
{
    static BookmarkService service;
    return service;
}

QString BookmarkService::exportFileName(const QDateTime &localTime)
{
    QString stamp = localTime.toString(Qt::ISODateWithMs);
    stamp.replace(u':', u'-');
    return u"Nookmark_"_s + stamp.left(19) + u".html"_s;
}

QString BookmarkService::fileExtensions()
{
    return u"html htm"_s;
}

QCoro::Task<BookmarkService::ImportResult> BookmarkService::importFromFile(QStringList categories, qint64 firstSerial)
{
    const std::optional<QString> picked = co_await Platform::filePicker().pickFile(fileExtensions());
    if (!picked || picked->isEmpty())
        co_return ImportResult { ImportResult::Outcome::Cancelled, {}, {} };
    co_return co_await importFile(*picked, std::move(categories), firstSerial);
}

QCoro::Task<BookmarkService::ImportResult> BookmarkService::importFile(
    QString path, QStringList categories, qint64 firstSerial)
{
    // Futures are made before co_await: GCC 12 mishandles lambdas inside a co_await expression.
    QFuture<ImportResult> reading = QtConcurrent::run(&readFile, path, categories, firstSerial, Timestamp::now());
    co_return co_await reading;
}

QCoro::Task<BookmarkService::FileResult> BookmarkService::exportAndReveal(
    QList<Reference> references, QStringList categoryOrder)
{
    const std::optional<QString> directory = Platform::documentsDirectory().path();
    if (!directory)
        co_return FileResult { {}, u"there is no documents directory"_s };
    const QString path = *directory + u'/' + exportFileName(QDateTime::currentDateTime());
    QFuture<QString> writing = QtConcurrent::run(&writeFile, path, std::move(references), std::move(categoryOrder));
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        co_return FileResult { {}, path + u": "_s + failure };
    if (!co_await Platform::shareSheet().shareFile(path, u"Nookmark Export"_s))
        co_return FileResult { path, u"the system did not accept %1 for showing"_s.arg(path) };
    co_return FileResult { path, {} };
}
