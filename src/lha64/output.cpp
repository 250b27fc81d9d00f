#include "lha64/output.h"

#include "lha64/json_records.h"

#include <cstdio>

namespace lha64 {

void printLine(const std::string &line) {
  if (jsonMode()) return;  // standard output then holds the records alone
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void printError(const std::string &message) {
  std::fflush(stdout);
  std::fprintf(stderr, "lha64: %s\n", message.c_str());
  std::fflush(stderr);
}

void printWarning(const std::string &message) { printError("warning: " + message); }

namespace {
constexpr std::uint64_t kProgressMinSize = 1u << 20;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
}  // namespace

Progress::Progress(std::string verb, std::string name, std::uint64_t total)
    : verb_(std::move(verb)), name_(std::move(name)), total_(total), last_(std::chrono::steady_clock::now()) {
  RunMeter::instance().entry(verb_ == "Adding" ? "add" : verb_ == "Testing" ? "test" : "extract", name_, total_);
}

void Progress::advance(std::uint64_t bytes) {
  done_ += bytes;
  if (jsonMode()) {
    RunMeter::instance().advance(bytes);
    return;
  }
  if (total_ < kProgressMinSize) return;
  int percent = static_cast<int>(done_ >= total_ ? 100 : done_ * 100 / total_);
  if (percent == lastPercent_ || percent >= 100) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_ < kProgressInterval) return;
  last_ = now;
  lastPercent_ = percent;
  printLine(verb_ + " " + name_ + " " + std::to_string(percent) + "%");
}

std::string formatRatio(std::uint64_t packed, std::uint64_t size) {
  if (size == 0) return "0.0%";
  // Tenths of a percent, rounded half up; long double keeps 64-bit sizes exact enough.
  auto tenths = static_cast<unsigned long long>(
      static_cast<long double>(packed) * 1000.0L / static_cast<long double>(size) + 0.5L);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%llu.%llu%%", static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return buf;
}

}  // namespace lha64
