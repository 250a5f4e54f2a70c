#include "bench_backup.h"

#include "await_task.h"
#include "figure_report.h"
#include "samples.h"
#include "stopwatch.h"
#include "storage/backup_service.h"
#include "storage/database_service.h"

#include <QDir>

void runBackupBench(FigureReport &report, int runs, double rawReadMs)
{
    // Opened before timing: a backup is taken of a library that is open, as the app's are.
    (void)awaitTask(DatabaseService::instance().database());
    const double backup = medianMs(runs, [] { (void)awaitTask(BackupService::instance().backUp()); });
    report.check("backup", backup, rawReadMs, "1 × raw_sqlite_read");
    QDir(BackupService::folder()).removeRecursively();
}
