#include "platform/desktop_file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The portal's name for the window the dialog belongs to: only X11 windows can be named by id.
QString portalParentWindow()
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window || QGuiApplication::platformName() != u"xcb"_s)
        return {};
    return u"x11:"_s + QString::number(window->winId(), 16);
}

// A typed name can get past a filter; only the one extension is accepted.
std::optional<QString> withExtension(const std::optional<QString> &path, const QString &extension)
{
    if (path && path->endsWith(u'.' + extension, Qt::CaseInsensitive))
        return path;
    return std::nullopt;
}

} // namespace

DesktopFilePicker::DesktopFilePicker(QDBusConnection bus)
    : m_portal(std::move(bus))
{
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QString extension)
{
    const QString title = u"Open %1 file"_s.arg(extension.toUpper());
    if (m_portal.available()) {
        const PortalFileChooser::Answer answer = co_await m_portal.openFile(title, extension, portalParentWindow());
        if (answer.answered)
            co_return withExtension(answer.path, extension);
    }
    co_return withExtension(co_await pickWithWidgetDialog(title, extension), extension);
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickWithWidgetDialog(QString title, QString extension)
{
    QPointer<QFileDialog> dialog
        = new QFileDialog(nullptr, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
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
    if (result != QDialog::Accepted || files.size() != 1)
        co_return std::nullopt;
    co_return files.first();
}
