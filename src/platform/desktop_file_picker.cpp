#include "platform/desktop_file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QString extension)
{
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, u"Open %1 file"_s.arg(extension.toUpper()),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(u"%1 files (*.%2)"_s.arg(extension.toUpper(), extension));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();

    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    // A typed name can get past the filter; only the one extension is accepted.
    if (result != QDialog::Accepted || files.size() != 1
        || !files.first().endsWith(u'.' + extension, Qt::CaseInsensitive))
        co_return std::nullopt;
    co_return files.first();
}
