#include "app/tickplan.h"

TickPlan planTick(const OrvoState &s, bool jobRunning) {
  TickPlan p;
  p.busy = !s.stat.trimmed().isEmpty();
  if (p.busy) {
    p.showWheel = true;
    p.setLabel = true;
    p.label = s.stat;
    p.enableCommands = false;
    p.ask = s.owflag == 1 && s.owresp != 3;
    return p;
  }
  p.showWheel = jobRunning;  // started, nothing written yet
  p.enableCommands = !jobRunning;
  if (!jobRunning) {
    p.clearOwresp = true;
    if (s.threadhasended) {
      p.clearEnded = true;
      p.list = !s.archive.isEmpty();
    }
  }
  return p;
}
