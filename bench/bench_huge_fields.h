#pragma once

#include <QString>

// Start-up with 100 references whose titles and descriptions are `fieldMegabytes` million
// characters each, against the same start with short fields: from AppState.init to the first
// frame of the dashboard with its cards drawn. Prints "start_with_short_fields 100 <ms>",
// "start_with_huge_fields_<size>mb 100 <ms>" and their ratio, each split into init and first frame.
void runHugeFieldsBench(int fieldMegabytes, const QString &workDir);
