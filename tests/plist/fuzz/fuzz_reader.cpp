// Feeds arbitrary bytes to the property-list reader as a file (XML or, when
// they start with "bplist", binary), then writes, dumps and searches the
// tree it made. Nothing may crash, hang or grow without bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "plist/binaryconvert.h"
#include "plist/plistdocument.h"

namespace fs = std::filesystem;

namespace {

const fs::path &workDir() {
  static const fs::path dir = [] {
    std::string templ = (fs::temp_directory_path() / "orvo-plist-fuzz-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(workDir(), ec);
    });
    return fs::path(templ);
  }();
  return dir;
}

void writeBytes(const fs::path &file, const std::uint8_t *data, std::size_t size) {
  FILE *f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const fs::path file = workDir() / "input.plist";
  writeBytes(file, data, size);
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
      writeBytes(out, reinterpret_cast<const std::uint8_t *>(saved.data()), saved.size());
      std::string binary;
      orvo::plistcore::xmlFileToBinary(out, binary);
    }
    doc.Cleanup();
  }
  std::error_code ec;
  fs::remove(workDir() / "input.plist temp", ec);
  return 0;
}
