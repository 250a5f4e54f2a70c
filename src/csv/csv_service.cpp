#include "csv/csv_service.h"

#include "csv/csv_format.h"
#include "platform/platform.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

// Sl and Favourite are numbers and words we write ourselves; every other cell is the user's text.
void appendRow(QString &out, QStringView sl, const Reference &r)
{
    out.append(sl);
    for (const QString &text : { r.url(), r.title(), r.description(), r.category(), r.tags() }) {
        out.append(u',');
        CsvFormat::appendTextField(out, text);
    }
    out.append(r.isFavourite() ? u",TRUE" : u",FALSE");
}

// A file system that cannot sync a file (EINVAL, EROFS) gives no error we could act on.
bool syncToDisk(int handle)
{
    return ::fsync(handle) == 0 || errno == EINVAL || errno == EROFS;
}

// Replaces any file of that name only once every byte is on disk; on failure the temporary file
// goes and an earlier file of that name stays as it was. QSaveFile::commit() alone reports success
// when its final flush fails (a full disk), so the flush and the sync are checked before it.
// Returns why the file was not written, or nothing.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    if (!written || !syncToDisk(file.handle())) {
        const QString reason = written ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        return reason;
    }
    return file.commit() ? QString() : file.errorString();
}

// Optional sign and decimal digits only, within 64 bits.
std::optional<qint64> wholeNumber(QStringView text)
{
    qsizetype start = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The columns an import reads, in the order of CsvService::importColumnTitles().
enum Column { Url, Title, Sl, Description, Category, Tags, Favourite, ColumnCount };
// Each column's index in a row, or -1 when the header does not name it.
using ImportColumns = std::array<qsizetype, ColumnCount>;

// A column is the first header cell that names it; letter case and surrounding spaces do not count.
std::optional<ImportColumns> locateColumns(const QList<QString> &header)
{
    QStringList names;
    names.reserve(header.size());
    for (const QString &cell : header)
        names.append(cell.trimmed().toLower());
    const QStringList titles = CsvService::importColumnTitles();
    ImportColumns columns;
    bool any = false;
    for (int column = 0; column < ColumnCount; ++column) {
        columns[column] = names.indexOf(titles[column].toLower());
        any = any || columns[column] >= 0;
    }
    return any ? std::optional(columns) : std::nullopt;
}

// Rows after the header become references; row numbers count every row, skipped ones too.
// The text is valid UTF-8 without byte-order mark; cells become text one at a time.
CsvService::ImportResult referencesFromUtf8(QByteArrayView text)
{
    using Outcome = CsvService::ImportResult::Outcome;
    CsvService::ImportResult result;
    QList<Reference> &references = result.references;
    // One instant for the whole import: every record is created "now".
    const Timestamp now = Timestamp::now();
    std::optional<ImportColumns> located;
    qint64 number = -1;
    const qsizetype unclosed = CsvFormat::forEachRow(text, [&](const QList<QByteArrayView> &row) {
        if (++number == 0) {
            QList<QString> header;
            for (const QByteArrayView cell : row)
                header.append(QString::fromUtf8(cell));
            located = locateColumns(header);
            return;
        }
        if (!located)
            return;
        const ImportColumns &columns = *located;
        const auto value = [&row](qsizetype index) {
            return index >= 0 && index < row.size() ? QString::fromUtf8(row[index]).trimmed() : QString();
        };
        // What our export guarded against spreadsheet formulas reads back as it was.
        const auto textCell = [&value](qsizetype index) {
            QString cell = value(index);
            CsvFormat::removeFormulaGuard(cell);
            return cell;
        };
        QString url = textCell(columns[Url]);
        QString title = textCell(columns[Title]);
        if (url.isEmpty() && title.isEmpty())
            return;
        QString category = textCell(columns[Category]);
        const QString favourite = value(columns[Favourite]);
        references.append(Reference(wholeNumber(value(columns[Sl])).value_or(number), std::move(url), std::move(title),
            textCell(columns[Description]), category.isEmpty() ? u"General"_s : std::move(category),
            textCell(columns[Tags]), favourite.size() == 4 && favourite.toUpper() == u"TRUE"_s, std::nullopt, now,
            now));
    });
    // A quote left open swallows every row after it: nothing of such a file can be trusted.
    if (unclosed >= 0) {
        references.clear();
        result.outcome = Outcome::UnclosedQuote;
        result.line = CsvFormat::lineAt(text, unclosed);
    } else if (number >= 0 && !located) {
        result.outcome = Outcome::NoKnownColumns;
    }
    return result;
}

// Workers for the thread pool; they catch everything since the results carry every outcome.
QString writeExport(const QString &path, const QList<Reference> &references)
{
    try {
        return writeFile(path, CsvService::fileBytes(CsvService::exportText(references)));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

QString writeTemplate(const QString &path)
{
    try {
        return writeFile(path, CsvService::fileBytes(CsvService::templateText()));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

CsvService::ImportResult readFile(const QString &path)
{
    const auto unreadable = [&path](const QString &why) {
        return CsvService::ImportResult { CsvService::ImportResult::Outcome::Unreadable, {}, 0, path + u": "_s + why };
    };
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return unreadable(file.errorString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return unreadable(file.errorString());
        CsvService::ImportResult result = CsvService::readReferences(bytes);
        if (!result.reason.isEmpty())
            result.reason = path + u": "_s + result.reason;
        return result;
    } catch (const std::exception &error) {
        return unreadable(QString::fromUtf8(error.what()));
    }
}

// Writes `name` in the documents directory through `work`.
QCoro::Task<CsvService::FileResult> writeInDocuments(
    QString name, QString (*work)(const QString &, const QList<Reference> &), QList<Reference> references)
{
    const std::optional<QString> directory = Platform::documentsDirectory().path();
    if (!directory)
        co_return CsvService::FileResult { {}, u"there is no documents directory"_s };
    const QString path = *directory + u'/' + name;
    // Futures are made before co_await: GCC 12 mishandles lambdas inside a co_await expression.
    QFuture<QString> writing = QtConcurrent::run(work, path, std::move(references));
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        co_return CsvService::FileResult { {}, path + u": "_s + failure };
    co_return CsvService::FileResult { path, {} };
}

QString writeTemplateIgnoringReferences(const QString &path, const QList<Reference> &)
{
    return writeTemplate(path);
}

} // namespace

CsvService &CsvService::instance()
{
    static CsvService service;
    return service;
}

QString CsvService::exportText(const QList<Reference> &references)
{
    qsizetype size = 64;
    for (const Reference &r : references)
        size += r.url().size() + r.title().size() + r.description().size() + r.category().size() + r.tags().size() + 40;
    QString out;
    out.reserve(size);
    out.append(Reference::csvHeaders().join(u','));
    QString sl;
    for (const Reference &r : references) {
        out.append(u"\r\n");
        sl.setNum(r.sl());
        appendRow(out, sl, r);
    }
    return out;
}

QString CsvService::templateText()
{
    // Written like an export, so the template shows exactly what an import reads.
    return exportText({
        Reference(1, u"https://youtu.be/aqz-KE-bpKQ"_s, u"Sample YouTube Video"_s, u"A brief description"_s,
            u"Technology"_s, u"YouTube, Tutorial"_s, false),
        Reference(2, u"https://www.example.com/article"_s, u"Sample Article"_s, u"An article description"_s, u"News"_s,
            u"News, India"_s, true),
    });
}

QStringList CsvService::importColumnTitles()
{
    // The export's header, with URL and Title (a row needs one of them) moved before Sl.
    QStringList titles = Reference::csvHeaders();
    titles.move(0, 2);
    return titles;
}

QByteArray CsvService::fileBytes(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

CsvService::ImportResult CsvService::readReferences(const QByteArray &bytes)
{
    // Parsed as UTF-8 where it lies: no UTF-16 copy of the whole file.
    QByteArrayView text(bytes);
    if (!text.isValidUtf8())
        return { ImportResult::Outcome::Unreadable, {}, 0, u"the file is not UTF-8 text"_s };
    if (text.startsWith(kUtf8ByteOrderMark))
        text = text.sliced(kUtf8ByteOrderMark.size());
    return referencesFromUtf8(text);
}

QString CsvService::exportFileName(const QDateTime &localTime)
{
    QString stamp = localTime.toString(Qt::ISODateWithMs);
    stamp.replace(u':', u'-');
    return u"Nookmark_"_s + stamp.left(19) + u".csv"_s;
}

QCoro::Task<CsvService::FileResult> CsvService::exportToFile(QList<Reference> references)
{
    return writeInDocuments(exportFileName(QDateTime::currentDateTime()), &writeExport, std::move(references));
}

QCoro::Task<CsvService::FileResult> CsvService::shareExport(QList<Reference> references)
{
    FileResult exported = co_await exportToFile(std::move(references));
    if (!exported.ok())
        co_return exported;
    exported.shared = co_await Platform::shareSheet().shareFile(exported.path, u"Nookmark Export"_s);
    co_return exported;
}

QCoro::Task<CsvService::FileResult> CsvService::downloadTemplate()
{
    return writeInDocuments(u"Nookmark_Template.csv"_s, &writeTemplateIgnoringReferences, {});
}

QString CsvService::fileExtensions()
{
    return u"csv"_s;
}

QCoro::Task<CsvService::ImportResult> CsvService::importFromFile()
{
    const std::optional<QString> picked = co_await Platform::filePicker().pickFile(fileExtensions());
    if (!picked || picked->isEmpty())
        co_return ImportResult { ImportResult::Outcome::Cancelled, {}, 0, {} };
    co_return co_await importFile(*picked);
}

QCoro::Task<CsvService::ImportResult> CsvService::importFile(QString path)
{
    QFuture<ImportResult> reading = QtConcurrent::run(&readFile, path);
    co_return co_await reading;
}
