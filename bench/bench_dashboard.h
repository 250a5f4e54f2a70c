#pragma once

#include <QString>

// Prints "dashboard_filter_frame <n> <median_ms>": from AppState.setSearch to a frame of the
// dashboard with its new visible cards laid out and drawn, for a library of n references whose
// database is made in `workDir`.
void runDashboardBench(int n, const QString &workDir);
