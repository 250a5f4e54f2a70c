#pragma once

#include <QString>

class FigureReport;

// Start-up of the real program on 100 references whose titles and descriptions are
// `fieldMegabytes` million characters each, against the same start with short fields: process
// start to the first frame with cards (medians of 3). Prints start_with_short_fields,
// start_with_huge_fields_<size>mb with its budget (≤ 1.5 × short), and both first frames.
void runHugeFieldsBench(FigureReport &report, int fieldMegabytes, const QString &workDir);
