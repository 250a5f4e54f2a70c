#pragma once

class FigureReport;

// backup: one backup of the open library (the working directory's) with SQLite's online backup
// API, median of `runs`, beside its budget of one raw_sqlite_read (`rawReadMs`). The backups are
// removed afterwards.
void runBackupBench(FigureReport &report, int runs, double rawReadMs);
