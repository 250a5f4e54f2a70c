/*
 * Enters the temporary directory before the first reset and leaves it after the last, so both
 * resets run inside it; m_dir is removed after the destructor body.
 */
#include "temp_working_directory.h"

#include "storage/database_service.h"

TempWorkingDirectory::TempWorkingDirectory()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    DatabaseService::instance().resetForTesting();
}

TempWorkingDirectory::~TempWorkingDirectory()
{
    DatabaseService::instance().resetForTesting();
    QDir::setCurrent(m_previous);
}

QString TempWorkingDirectory::databaseFile()
{
    return DatabaseService::databasePath();
}
