// Running a program, no shell in between, with its output captured.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orvotest {

struct RunResult {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out, err;
  std::string all() const { return out + err; }
};

// Runs argv[0] (looked up in PATH) with the arguments in `argv`, in the
// folder `cwd` (the current one when empty), with stdout and stderr captured
// apart (stdin is the test's own). `inChild`, when given, runs in the child
// before it changes folder (to drop privileges or set limits); the capture
// files are opened by the parent, so the child needs no access to them.
RunResult runIn(const std::string &cwd, const std::vector<std::string> &argv,
                const std::function<void()> &inChild = {});

inline RunResult run(const std::vector<std::string> &argv) { return runIn({}, argv); }

// Whether a program of that name is in PATH.
bool haveProgram(const std::string &name);

}  // namespace orvotest
