// Feeds arbitrary bytes to the property-list reader as a file (XML or, when
// they start with "bplist", binary), then writes, dumps and searches the
// tree it made. Nothing may crash, hang or grow without bound.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzzscratch.h"
#include "plist/binaryconvert.h"
#include "plist/plistdocument.h"

namespace fs = std::filesystem;

namespace {

const fs::path &workDir() { return plistfuzz::workDir("orvo-plist-fuzz"); }
using plistfuzz::writeBytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const fs::path file = workDir() / "input.plist";
  writeBytes(file, std::string_view(reinterpret_cast<const char *>(data), size));
  {
    plist doc(file);
    std::string text = doc.SaveText();
    std::string dump = doc.DumpText();
    if (doc.Find("a")) doc.FindNext("a");
    doc.FindNext("e");
    if (!doc.error && doc.root->count() > 0) {
      // Editing on what was read: move the first entry into a new
      // container and back, then write the result as a binary list.
      plistDict &root = *doc.root;
      root.MoveFirst();
      const std::string key = root.CurrentKey();
      root.AddChild("\x01fuzz");
      if (plistDict *box = root.findChild("\x01fuzz")) {
        root.Copy(key, box);
        box->Rename(key, "renamed");
      }
      // What Save writes, converted back as a binary list would be (written
      // here without Save's fsync, which would slow the fuzzer down tenfold).
      const fs::path out = workDir() / "output.plist";
      const std::string saved = doc.SaveText();
      writeBytes(out, saved);
      std::string binary;
      orvo::plistcore::xmlFileToBinary(out, binary);
    }
    doc.Cleanup();
  }
  std::error_code ec;
  fs::remove(workDir() / "input.plist temp", ec);
  return 0;
}
