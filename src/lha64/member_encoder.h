// Encoding one new member (header and data) from a file, a folder or a link,
// into any target that can write, patch and cut bytes: the archive being
// written, or a memory buffer filled on a worker thread. Each member is
// encoded with a fresh codec state, so both give the same bytes.
#pragma once

#include "lha64/add_inputs.h"
#include "lha64/options.h"
#include "lha64/output.h"
#include "lzh/archive.h"
#include "lzh/codec.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lha64 {

// The writing interface shared by lzh::ArchiveWriter and MemoryTarget.
class MemoryTarget : public lzh::ByteSink {
public:
  bool write(const std::uint8_t *data, std::size_t n) override {
    bytes.insert(bytes.end(), data, data + n);
    return true;
  }
  bool writeAt(std::uint64_t at, const std::uint8_t *data, std::size_t n) {
    if (at + n > bytes.size()) return false;
    std::copy(data, data + n, bytes.begin() + static_cast<long>(at));
    return true;
  }
  bool truncate(std::uint64_t n) {
    bytes.resize(static_cast<std::size_t>(n));
    return true;
  }
  std::uint64_t position() const { return bytes.size(); }
  std::string lastError() const { return {}; }
  std::vector<std::uint8_t> bytes;
};

struct EncodedMember {
  bool ok = false;
  bool writeFailed = false;  // the target refused bytes (message from the target)
  std::string error;         // otherwise: why, naming the file
  std::string line;          // the "Added ..." line on success
};

// True when every character of the entry's stored path (a link's target
// included) has a Shift_JIS (CP932) form, as --names=sjis writes it.
bool hasShiftJisForm(const AddInput &in);

// `threads`: how many threads the codec may use for this one member (its
// output is the same for any count).
template <class Target>
EncodedMember encodeMember(const AddInput &in, const Options &opt, Target &target, Progress *progress,
                           unsigned threads = 1);

extern template EncodedMember encodeMember(const AddInput &, const Options &, MemoryTarget &, Progress *, unsigned);
extern template EncodedMember encodeMember(const AddInput &, const Options &, lzh::ArchiveWriter &, Progress *,
                                           unsigned);

}  // namespace lha64
