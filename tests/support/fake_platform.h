#pragma once

#include "platform/platform.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>
#include <utility>

// Test doubles for the platform services. Each records what it was asked and gives a preset answer.

class FakeClipboard : public Clipboard
{
public:
    std::optional<QString> readText() override { return text; }
    void writeText(const QString &value) override
    {
        written.append(value);
        text = value;
    }

    std::optional<QString> text = QString(); // nullopt: the clipboard cannot be read
    QStringList written;
};

class FakeUrlLauncher : public UrlLauncher
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return accept;
    }

    bool accept = true;
    QList<QUrl> opened;
};

// A fresh temporary directory, removed with the fake; or any path a test points it at.
class FakeDocumentsDirectory : public DocumentsDirectory
{
public:
    std::optional<QString> path() override
    {
        if (!available || !m_dir.isValid())
            return std::nullopt;
        return pointedAt.value_or(m_dir.path());
    }
    [[nodiscard]] QString directory() const { return m_dir.path(); }

    bool available = true;
    // Answered instead of the temporary directory (a file, a small full file system …).
    std::optional<QString> pointedAt;

private:
    QTemporaryDir m_dir;
};

class FakeFilePicker : public FilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickFile(QString extension) override
    {
        extensions.append(extension);
        // A copy: QCoro's co_return moves from a non-const lvalue, which would empty the preset.
        std::optional<QString> picked = answer;
        co_return picked;
    }

    std::optional<QString> answer; // nullopt: the user cancels
    QStringList extensions;
};

class FakeShareSheet : public ShareSheet
{
public:
    QCoro::Task<bool> shareFile(QString path, QString text) override
    {
        calls.append({ path, text });
        co_return accept;
    }

    bool accept = true;
    QList<std::pair<QString, QString>> calls; // (path, text) per request
};

// Installs a fresh fake for every platform service and keeps a handle on each.
// The platform owns the fakes; they live until the next install replaces them.
struct FakePlatform
{
    FakePlatform();

    FakeClipboard *clipboard;
    FakeUrlLauncher *urlLauncher;
    FakeDocumentsDirectory *documentsDirectory;
    FakeFilePicker *filePicker;
    FakeShareSheet *shareSheet;
};
