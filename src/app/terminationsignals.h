// SIGTERM, SIGINT and SIGHUP close the main window the ordinary way, so a
// session logout or a `kill` still saves the settings and cleans up.
#pragma once

class QWidget;

// Call once, after the window exists. The handler only writes a byte to a
// socket pair; the window is closed from the event loop.
void closeOnTerminationSignals(QWidget *window);
