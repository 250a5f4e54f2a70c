#pragma once

class AppState;
class FigureReport;

// tag_suggest: what the tag editor is offered for a typed text, over every tag of the library;
// tag_filter: narrowing the list to one tag and back, through AppState as the dashboard does.
void runTagBench(FigureReport &report, AppState &state);

// link_check: 1,000 links on ten hosts checked against stub servers on this machine, in links per
// second, and the most requests under way at once.
void runLinkCheckBench(FigureReport &report);
