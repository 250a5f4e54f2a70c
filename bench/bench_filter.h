#pragma once

class FigureReport;

// filter_<kind>: the library index's filter call alone (no window, no cards), on the queries the
// keystroke bench types, GUI-thread CPU and wall time per kind: what of a keystroke is the search.
void runFilterBench(FigureReport &report, int n);
