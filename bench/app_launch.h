#pragma once

#include <QString>

// One start of the real nookmark program as a child process, in its own working directory
// (so on the database below it), on the bench's platform. The app reports its first frame and
// its first frame with cards in the log category nookmark.startup, turned on for the child
// alone; each message carries its monotonic time stamp, so neither the pipe nor this process's
// scheduling is part of a figure.
class AppLaunch
{
public:
    struct Result
    {
        double windowMs = -1; // process start to the first frame
        double cardsMs = -1; // process start to the first frame with cards
        // CPU time of the GUI thread by then, read as the report arrives (clock ticks: 10 ms).
        double guiCpuMs = -1;
        double rssMb = -1; // resident memory of the running window once its cards show
        double peakRssMb = -1; // the most it has been resident by then
        [[nodiscard]] bool ok(bool expectCards) const { return windowMs >= 0 && (!expectCards || cardsMs >= 0); }
    };

    // Starts the app, waits for its first frame (and, with `expectCards`, its first frame with
    // cards), reads its memory, and ends it.
    static Result run(const QString &workingDirectory, bool expectCards, int timeoutMs = 300'000);
};
