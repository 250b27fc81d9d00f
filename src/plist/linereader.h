// The text stream the property-list reader walks: lines without their
// terminators (LF, CR LF or a lone CR), read in chunks so the whole file is
// never held at once. Every reader shares one bound on the bytes it takes
// and carries the nesting depth of the nodes reading from it, so a damaged or
// hostile file can neither make the reader run without end, nor recurse
// without limit, nor fill memory with countless tiny entries: past a bound
// the stream reports itself aborted and at end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

class plistLineReader {
public:
  static constexpr std::size_t kDefaultByteLimit = 64u << 20;  // 64 MiB
  static constexpr int kDefaultDepthLimit = 200;
  static constexpr std::size_t kDefaultEntryLimit = 1'000'000;

  // Reads an in-memory text (tests, fuzzing, converted files).
  explicit plistLineReader(std::string data);
  // Reads a file; `ok()` is false when it could not be opened as a regular file.
  explicit plistLineReader(const std::filesystem::path &file);
  ~plistLineReader();
  plistLineReader(const plistLineReader &) = delete;
  plistLineReader &operator=(const plistLineReader &) = delete;

  bool ok() const { return fd_ >= 0 || memory_; }
  bool eof();
  std::string readLine();

  // Nesting of the nodes reading from this stream.
  bool enterNode();  // false (and aborted) past the depth limit
  void leaveNode() { --depth_; }

  // Counts one entry read from the stream; false (and aborted) past the
  // limit, so a file of many tiny elements cannot take memory without end.
  bool countEntry();

  bool aborted() const { return !abortMessage_.empty(); }
  const std::string &abortMessage() const { return abortMessage_; }
  void abort(std::string message);

  void setByteLimit(std::size_t limit) { byteLimit_ = limit; }
  void setDepthLimit(int limit) { depthLimit_ = limit; }
  void setEntryLimit(std::size_t limit) { entryLimit_ = limit; }

private:
  bool fill();  // appends the next chunk; false at the end of the source

  int fd_ = -1;
  bool memory_ = false;
  bool sourceDone_ = false;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t taken_ = 0;
  std::size_t byteLimit_ = kDefaultByteLimit;
  int depth_ = 0;
  int depthLimit_ = kDefaultDepthLimit;
  std::size_t entries_ = 0;
  std::size_t entryLimit_ = kDefaultEntryLimit;
  std::string abortMessage_;
};
