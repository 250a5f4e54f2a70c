/*
 * Turns references into CSV files and CSV files back into references. The coroutines find a path
 * through Platform on the calling thread, hand the work to a pool thread and wait for its future.
 * The workers writeExport, writeTemplate and readFile combine the pure text steps with file access
 * and turn every failure into false or nullopt. Import finds columns by their header names, so
 * their order in the file does not matter.
 */
#include "services/csv_service.h"

#include "platform/platform.h"
#include "services/csv_format.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

// Adds no line break; the caller puts one between rows. The cells are views, so their strings must
// outlive the call.
void appendRow(QString &out, std::initializer_list<QStringView> cells)
{
    bool first = true;
    for (const QStringView cell : cells) {
        if (!first)
            out.append(u',');
        first = false;
        CsvFormat::appendField(out, cell);
    }
}

// Replaces any file of that name, and leaves no half-written file behind on failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as failure. Without a commit the file already at that path stays
    // untouched.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Optional sign and decimal digits only, within 64 bits.
std::optional<qint64> wholeNumber(QStringView text)
{
    // The characters are checked by hand because toLongLong also accepts surrounding white space.
    // "+12" gives 12; "-", "1.5" and 9223372036854775808, one past the largest qint64, give
    // nullopt.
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

struct ImportColumns
{
    // -1 means the column is absent, which is also what indexOf returns for a missing name.
    qsizetype url = -1, title = -1, sl = -1, description = -1, category = -1, tags = -1, favourite = -1;
};

ImportColumns locateColumns(const QList<QString> &header)
{
    QStringList names;
    names.reserve(header.size());
    for (const QString &cell : header)
        names.append(cell.trimmed().toLower());
    ImportColumns columns;
    columns.url = names.indexOf(u"url"_s);
    columns.title = names.indexOf(u"title"_s);
    columns.sl = names.indexOf(u"sl"_s);
    columns.description = names.indexOf(u"description"_s);
    columns.category = names.indexOf(u"category"_s);
    columns.tags = names.indexOf(u"tags"_s);
    columns.favourite = names.indexOf(u"favourite"_s);
    return columns;
}

// Rows after the header become references; row numbers count every row, skipped ones too.
// The text is valid UTF-8 without byte-order mark; cells become text one at a time.
QList<Reference> referencesFromUtf8(QByteArrayView text)
{
    QList<Reference> references;
    // One instant for the whole import: every record is created "now".
    const Timestamp now = Timestamp::now();
    ImportColumns columns;
    // Starts at -1 so that the header is row 0 and the first data row is 1.
    qint64 number = -1;
    CsvFormat::forEachRow(text, [&](const QList<QByteArrayView> &row) {
        if (++number == 0) {
            QList<QString> header;
            for (const QByteArrayView cell : row)
                header.append(QString::fromUtf8(cell));
            columns = locateColumns(header);
            return;
        }
        const auto value = [&row](qsizetype index) {
            // Rows may be shorter than the header: a missing cell or an absent column reads as an
            // empty string.
            return index >= 0 && index < row.size() ? QString::fromUtf8(row[index]).trimmed() : QString();
        };
        QString url = value(columns.url);
        QString title = value(columns.title);
        // Rows with neither url nor title, blank lines among them, yield no reference.
        if (url.isEmpty() && title.isEmpty())
            return;
        QString category = value(columns.category);
        const QString favourite = value(columns.favourite);
        // A missing or invalid sl falls back to the row number. If data row 2 is blank and row 3
        // has no sl, the latter gets 3, not 2. Only "true", in any letter case, marks a favourite.
        references.append(Reference(wholeNumber(value(columns.sl)).value_or(number), std::move(url), std::move(title),
                                    value(columns.description),
                                    category.isEmpty() ? u"General"_s : std::move(category), value(columns.tags),
                                    favourite.size() == 4 && favourite.toUpper() == u"TRUE"_s, std::nullopt, now, now));
    });
    return references;
}

// Workers for the thread pool; they catch everything since the results carry every outcome.
bool writeExport(const QString &path, const QList<Reference> &references)
{
    try {
        return writeFile(path, CsvService::fileBytes(CsvService::exportText(references)));
    } catch (...) {
        return false;
    }
}

bool writeTemplate(const QString &path)
{
    try {
        return writeFile(path, CsvService::fileBytes(CsvService::templateText()));
    } catch (...) {
        return false;
    }
}

std::optional<QList<Reference>> readFile(const QString &path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        // readAll cannot report a failure itself and may return only part of the file, so the
        // error state is checked before the bytes are used.
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        return CsvService::readReferences(bytes);
    } catch (...) {
        return std::nullopt;
    }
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
    // Joined without quoting, so header names must not contain commas, quotes or line breaks.
    // Their order must match the cells passed to appendRow below.
    out.append(Reference::csvHeaders().join(u','));
    // One string reused for all rows; it also keeps the digits alive while appendRow views them.
    QString sl;
    for (const Reference &r : references) {
        // Written before each row, so the text has no line break at its end; an empty list gives
        // the header alone.
        out.append(u"\r\n");
        sl.setNum(r.sl());
        appendRow(out, {sl, r.url(), r.title(), r.description(), r.category(), r.tags(),
                        r.isFavourite() ? u"TRUE" : u"FALSE"});
    }
    return out;
}

QString CsvService::templateText()
{
    // The tags contain a comma, so these cells come out quoted and show users how to write such
    // values.
    return CsvFormat::write({
        Reference::csvHeaders(),
        {u"1"_s, u"https://youtu.be/aqz-KE-bpKQ"_s, u"Sample YouTube Video"_s, u"A brief description"_s,
         u"Technology"_s, u"YouTube, Tutorial"_s, u"FALSE"_s},
        {u"2"_s, u"https://www.example.com/article"_s, u"Sample Article"_s, u"An article description"_s, u"News"_s,
         u"News, India"_s, u"TRUE"_s},
    });
}

QByteArray CsvService::fileBytes(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

std::optional<QList<Reference>> CsvService::readReferences(const QByteArray &bytes)
{
    // Parsed as UTF-8 where it lies: no UTF-16 copy of the whole file.
    QByteArrayView text(bytes);
    // One invalid sequence rejects the whole file. An empty file is valid and gives an empty list,
    // not nullopt.
    if (!text.isValidUtf8())
        return std::nullopt;
    // Left in place, the mark would stand before the opening quote of a quoted first header, and
    // that cell would be read as unquoted.
    if (text.startsWith(kUtf8ByteOrderMark))
        text = text.sliced(kUtf8ByteOrderMark.size());
    return referencesFromUtf8(text);
}

QString CsvService::exportFileName(const QDateTime &localTime)
{
    QString stamp = localTime.toString(Qt::ISODateWithMs);
    // Windows does not allow colons in file names.
    stamp.replace(u':', u'-');
    // 19 characters reach up to the seconds: 2024-05-01T09-30-00.123 loses its milliseconds. Two
    // exports within one second share a name, and the later file replaces the earlier.
    return u"Nookmark_"_s + stamp.left(19) + u".csv"_s;
}

QCoro::Task<std::optional<QString>> CsvService::exportToFile(QList<Reference> references)
{
    const std::optional<QString> directory = Platform::documentsDirectory().path();
    if (!directory)
        co_return std::nullopt;
    const QString path = *directory + u'/' + exportFileName(QDateTime::currentDateTime());
    // Futures are made before co_await: GCC 12 mishandles lambdas inside a co_await expression.
    QFuture<bool> writing = QtConcurrent::run(&writeExport, path, std::move(references));
    // The coroutine suspends here while the pool thread writes, so the calling thread stays free.
    if (!co_await writing)
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<bool> CsvService::shareExport(QList<Reference> references)
{
    const std::optional<QString> path = co_await exportToFile(std::move(references));
    // Without a file the share sheet is not opened.
    if (!path)
        co_return false;
    co_return co_await Platform::shareSheet().shareFile(*path, u"Nookmark Export"_s);
}

QCoro::Task<std::optional<QString>> CsvService::downloadTemplate()
{
    const std::optional<QString> directory = Platform::documentsDirectory().path();
    if (!directory)
        co_return std::nullopt;
    // The name is fixed, so a new template replaces the previous one.
    const QString path = *directory + u"/Nookmark_Template.csv"_s;
    QFuture<bool> writing = QtConcurrent::run(&writeTemplate, path);
    if (!co_await writing)
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QList<Reference>>> CsvService::importFromFile()
{
    const std::optional<QString> picked = co_await Platform::filePicker().pickFile(u"csv"_s);
    // Cancelling gives the same nullopt as a file that cannot be read. The references are only
    // returned; storing them is up to the caller.
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    QFuture<std::optional<QList<Reference>>> reading = QtConcurrent::run(&readFile, *picked);
    co_return co_await reading;
}
