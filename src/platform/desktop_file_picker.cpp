/*
 * Lets the user choose one file, in the portal's dialog or in a Qt widget dialog. pickFile()
 * splits the extension list, tries the portal and falls back to pickWithWidgetDialog() when no
 * portal is available or it gave no answer. A portal dialog that was cancelled counts as answered,
 * so no second dialog follows. Either result passes through withExtension() before the caller sees
 * it.
 */
#include "platform/desktop_file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The portal's name for the window the dialog belongs to: only X11 windows can be named by id.
QString portalParentWindow()
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window || QGuiApplication::platformName() != u"xcb"_s)
        return {};
    // The id is written in hexadecimal without a prefix: 255 gives "x11:ff".
    return u"x11:"_s + QString::number(window->winId(), 16);
}

// A typed name can get past a filter; only the extensions asked for are accepted.
std::optional<QString> withExtension(const std::optional<QString> &path, const QStringList &extensions)
{
    // The dot is part of the match: for "html", "a.HTML" passes and "axhtml" does not.
    const bool offered = path && std::any_of(extensions.cbegin(), extensions.cend(), [&](const QString &each) {
        return path->endsWith(u'.' + each, Qt::CaseInsensitive);
    });
    return offered ? path : std::nullopt;
}

} // namespace

DesktopFilePicker::DesktopFilePicker(QDBusConnection bus)
    : m_portal(std::move(bus))
{
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QString extension)
{
    const QStringList extensions = extension.split(u' ', Qt::SkipEmptyParts);
    // Only the first extension names the type: "html htm" gives "Open HTML file".
    const QString title = u"Open %1 file"_s.arg(extensions.value(0).toUpper());
    if (m_portal.available()) {
        const PortalFileChooser::Answer answer = co_await m_portal.openFile(title, extensions, portalParentWindow());
        if (answer.answered)
            co_return withExtension(answer.path, extensions);
    }
    co_return withExtension(co_await pickWithWidgetDialog(title, extensions), extensions);
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickWithWidgetDialog(QString title, QStringList extensions)
{
    QStringList patterns;
    for (const QString &each : std::as_const(extensions))
        patterns.append(u"*."_s + each);
    // The dialog has no parent and may be destroyed while the coroutine is suspended; QPointer
    // then turns null, which is checked after the wait.
    QPointer<QFileDialog> dialog
        = new QFileDialog(nullptr, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(u"%1 files (%2)"_s.arg(extensions.value(0).toUpper(), patterns.join(u' ')));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();

    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // Deleted later, since the coroutine can resume inside the dialog's own finished signal.
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.size() != 1)
        co_return std::nullopt;
    co_return files.first();
}
