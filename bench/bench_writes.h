#pragma once

class AppWindow;
class DatabaseProbe;
class FigureReport;

// write_one: starring, editing, adding and deleting one reference through AppState while the
// whole app's window is up, each timed from the call to the notification after which the list
// model shows the change. Per kind, median and worst of wall time and of CPU time (GUI thread
// plus database thread, up to that notification).
void runWriteBench(FigureReport &report, AppWindow &app, DatabaseProbe &probe);
