#pragma once

class AppState;
class AppWindow;
class DatabaseProbe;
class FigureReport;

// tag_suggest_query: what the tag editor is offered for a typed text, over every tag of the
// library, as AppState answers it (no window).
void runTagQueryBench(FigureReport &report, AppState &state);

// In the whole app's window: tag_suggest, each letter typed (real key events) into the tags field
// of the add form, to the frame that shows the suggestion list; tag_filter, the dashboard narrowed
// to one tag and back through the AppState call its tag chips make, to the frame that shows it.
// GUI-thread CPU and wall time, median and worst, and the statements all of it caused.
void runTagWindowBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe);

// link_check: 1,000 links on ten hosts checked against stub servers on this machine, in links per
// second, and the most requests under way at once.
void runLinkCheckBench(FigureReport &report);
