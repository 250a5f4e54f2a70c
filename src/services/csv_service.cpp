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

constexpr QStringView kByteOrderMark = u"\uFEFF";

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
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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

QList<Reference> referencesFromRows(const QList<QStringList> &rows)
{
    QList<Reference> references;
    if (rows.size() < 2)
        return references;

    QStringList header;
    header.reserve(rows.first().size());
    for (const QString &cell : rows.first())
        header.append(cell.trimmed().toLower());
    const auto column = [&header](const QString &name) { return header.indexOf(name); };
    const qsizetype urlColumn = column(u"url"_s);
    const qsizetype titleColumn = column(u"title"_s);
    const qsizetype slColumn = column(u"sl"_s);
    const qsizetype descriptionColumn = column(u"description"_s);
    const qsizetype categoryColumn = column(u"category"_s);
    const qsizetype tagsColumn = column(u"tags"_s);
    const qsizetype favouriteColumn = column(u"favourite"_s);

    references.reserve(rows.size() - 1);
    for (qsizetype number = 1; number < rows.size(); ++number) {
        const QStringList &row = rows[number];
        const auto value = [&row](qsizetype index) {
            return index >= 0 && index < row.size() ? row[index].trimmed() : QString();
        };
        QString url = value(urlColumn);
        QString title = value(titleColumn);
        if (url.isEmpty() && title.isEmpty())
            continue;
        QString category = value(categoryColumn);
        if (category.isEmpty())
            category = u"General"_s;
        const bool favourite = value(favouriteColumn).toUpper() == u"TRUE"_s;
        references.append(Reference(wholeNumber(value(slColumn)).value_or(number), std::move(url), std::move(title),
                                    value(descriptionColumn), std::move(category), value(tagsColumn), favourite));
    }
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
    out.append(Reference::csvHeaders().join(u','));
    QString sl;
    for (const Reference &r : references) {
        out.append(u"\r\n");
        sl.setNum(r.sl());
        appendRow(out, {sl, r.url(), r.title(), r.description(), r.category(), r.tags(),
                        r.isFavourite() ? u"TRUE" : u"FALSE"});
    }
    return out;
}

QString CsvService::templateText()
{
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
    return QStringView(kByteOrderMark).toUtf8() + text.toUtf8();
}

std::optional<QList<Reference>> CsvService::readReferences(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    QStringView view(text);
    if (view.startsWith(kByteOrderMark))
        view = view.mid(1);
    return referencesFromRows(CsvFormat::read(view));
}

QString CsvService::exportFileName(const QDateTime &localTime)
{
    QString stamp = localTime.toString(Qt::ISODateWithMs);
    stamp.replace(u':', u'-');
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
    if (!co_await writing)
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<bool> CsvService::shareExport(QList<Reference> references)
{
    const std::optional<QString> path = co_await exportToFile(std::move(references));
    if (!path)
        co_return false;
    co_return co_await Platform::shareSheet().shareFile(*path, u"Nookmark Export"_s);
}

QCoro::Task<std::optional<QString>> CsvService::downloadTemplate()
{
    const std::optional<QString> directory = Platform::documentsDirectory().path();
    if (!directory)
        co_return std::nullopt;
    const QString path = *directory + u"/Nookmark_Template.csv"_s;
    QFuture<bool> writing = QtConcurrent::run(&writeTemplate, path);
    if (!co_await writing)
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QList<Reference>>> CsvService::importFromFile()
{
    const std::optional<QString> picked = co_await Platform::filePicker().pickFile(u"csv"_s);
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    QFuture<std::optional<QList<Reference>>> reading = QtConcurrent::run(&readFile, *picked);
    co_return co_await reading;
}
