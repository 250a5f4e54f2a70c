#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// Runs a test in a fresh, empty working directory with no database open, and restores the old
// working directory afterwards. The database file lands in this directory.
class TempWorkingDirectory
{
public:
    TempWorkingDirectory();
    ~TempWorkingDirectory();
    TempWorkingDirectory(const TempWorkingDirectory &) = delete;
    TempWorkingDirectory &operator=(const TempWorkingDirectory &) = delete;

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] static QString databaseFile();

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
