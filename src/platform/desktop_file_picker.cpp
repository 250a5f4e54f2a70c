#include "platform/desktop_file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QString extension)
{
    const QStringList extensions = extension.split(u' ', Qt::SkipEmptyParts);
    QStringList patterns;
    for (const QString &each : extensions)
        patterns.append(u"*."_s + each);
    const QString kind = extensions.value(0).toUpper();
    QPointer<QFileDialog> dialog = new QFileDialog(
        nullptr, u"Open %1 file"_s.arg(kind), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(u"%1 files (%2)"_s.arg(kind, patterns.join(u' ')));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();

    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    // A typed name can get past the filter; only the extensions asked for are accepted.
    const auto offered = [&](const QString &file) {
        return std::any_of(extensions.cbegin(), extensions.cend(),
            [&](const QString &each) { return file.endsWith(u'.' + each, Qt::CaseInsensitive); });
    };
    if (result != QDialog::Accepted || files.size() != 1 || !offered(files.first()))
        co_return std::nullopt;
    co_return files.first();
}
