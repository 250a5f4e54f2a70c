/*
 * Reads and writes through the clipboard object of QGuiApplication, fetched anew on each call.
 */
#include "platform/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

std::optional<QString> DesktopClipboard::readText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return std::nullopt;
    return clipboard->text();
}

void DesktopClipboard::writeText(const QString &text)
{
    // Does nothing when there is no clipboard object.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
