// Feeds arbitrary bytes to the readability check, in memory and as a file.
// Whatever it accepts, the store must read and save back in a form it
// accepts again: otherwise a settings file would be moved aside at the start
// after the one that wrote it. Nothing may crash, hang or grow without bound.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzzscratch.h"
#include "plist/binaryconvert.h"
#include "plist/plistcheck.h"
#include "plist/plistdocument.h"

namespace fs = std::filesystem;

namespace {

const fs::path &workDir() { return plistfuzz::workDir("orvo-plist-check-fuzz"); }
using plistfuzz::writeBytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  const std::string inMemory = orvo::plistcore::unreadableXmlReason(bytes);
  const fs::path file = workDir() / "input.plist";
  writeBytes(file, bytes);
  const std::string onDisk = orvo::plistcore::unreadableReason(file);
  // XML text is judged the same way in memory and on disk.
  if (bytes.substr(0, 6) != "bplist" && inMemory != onDisk) std::abort();
  if (onDisk.empty()) {
    plist doc(file);
    if (doc.error) std::abort();
    // What Save writes (without its fsync, which would slow the fuzzer
    // down tenfold): the XML text, converted back when the file was binary.
    const std::string saved = doc.SaveText();
    if (doc.isBinary) {
      const fs::path xml = workDir() / "saved.plist";
      writeBytes(xml, saved);
      std::string binary;
      if (!orvo::plistcore::xmlFileToBinary(xml, binary)) std::abort();
      writeBytes(xml, binary);
      if (!orvo::plistcore::unreadableReason(xml).empty()) std::abort();
    } else if (!orvo::plistcore::unreadableXmlReason(saved).empty()) {
      std::abort();
    }
    doc.Cleanup();
  }
  std::error_code ec;
  fs::remove(workDir() / "input.plist temp", ec);
  return 0;
}
