// The commands of lha64. Each returns the process exit status.
#pragma once

#include "lha64/options.h"

namespace lha64 {

int runList(const Options &opt);
int runTest(const Options &opt);
int runExtract(const Options &opt);
int runPrint(const Options &opt);
int runAdd(const Options &opt);
int runDelete(const Options &opt);
int runCopyTo(const Options &opt);

}  // namespace lha64
