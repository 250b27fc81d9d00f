// What one tick of the UI timer does, decided from the shared fields alone.
// The window's tick handler applies the plan to its controls; tests check the
// plan without a window.
#pragma once

#include "app/orvostate.h"

struct TickPlan {
  bool busy = false;  // a job reports a status text
  bool showWheel = false;
  bool setLabel = false;  // write `label` into the status line
  QString label;
  bool enableCommands = true;  // toolbar (and the menu commands that start jobs)
  bool ask = false;            // ask the overwrite question now
  bool list = false;           // list the archive again now
  bool clearEnded = false;     // threadhasended back to false
  bool clearOwresp = false;    // owresp back to 0
};

// jobRunning: a job is under way even if it has written nothing yet. Commands
// stay disabled and the listing waits until it has ended, so the tool never
// runs twice on one archive at the same time.
TickPlan planTick(const OrvoState &s, bool jobRunning);
