// Output of lha64. stdout is usually a pipe (the application reads it while
// the tool runs), so every line is flushed as soon as it is complete. Errors
// go to stderr, prefixed "lha64: ", after stdout has been flushed so merged
// streams keep their order.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lha64 {

void printLine(const std::string &line);        // a line for people; none in the JSON mode
void printError(const std::string &message);    // "lha64: " + message
void printWarning(const std::string &message);  // "lha64: warning: " + message

// Progress lines for one long file: "<verb> <name> <percent>%", at most a few
// per second, so the latest line always says what is going on. In the JSON
// mode the bytes go to the run's progress records instead.
class Progress {
public:
  Progress(std::string verb, std::string name, std::uint64_t total);
  void advance(std::uint64_t bytes);

private:
  std::string verb_, name_;
  std::uint64_t total_, done_ = 0;
  int lastPercent_ = -1;
  std::chrono::steady_clock::time_point last_;
};

std::string formatRatio(std::uint64_t packed, std::uint64_t size);  // "40.0%"

}  // namespace lha64
