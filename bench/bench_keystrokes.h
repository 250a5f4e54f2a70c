#pragma once

class AppWindow;
class DatabaseProbe;
class FigureReport;

// Keystrokes into the search field of the whole app's window, as real key events, timed by kind:
// the first key into an empty field, a paste of a whole query, each further letter (narrowing),
// a backspace, and an edit that is not an extension of the last query. Per kind: GUI-thread CPU
// and wall time from the key to the swap of the frame that shows its result, median and worst;
// for all keys together, the statements and database-thread CPU time each key caused.
void runKeystrokeBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe);

// Sort, category and favourites-only changes made as the dashboard's controls make them: GUI-thread
// CPU until the frame that shows each, and the statements they caused (the budget is none).
void runViewChangeBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe);
