// SIGTERM, SIGINT and SIGHUP end Orvo the ordinary way, so a session logout
// or a `kill` still saves the settings and cleans up. The window closes, a
// running job stopped cleanly without asking (nobody may be there to
// answer); a batch mode stops its run and removes what it had begun.
#pragma once

#include <functional>

class OrvoMain;
class QObject;

// Call once per process. The handler only writes a byte to a socket pair;
// `action` runs in the event loop, while `context` lives.
void onTerminationSignals(QObject *context, std::function<void()> action);

// The window's form: closes it, stopping a running job.
void closeOnTerminationSignals(OrvoMain *window);
