// Helpers shared by the property-list tests, on the shared test support: a
// fresh document in its own temporary folder, splitting text into lines, and
// the XML frame around a document's entries.
#pragma once

#include "files.h"
#include "plist/plistdocument.h"
#include "process.h"
#include "tempdir.h"

#include <string>
#include <vector>

namespace plisttest {

// A fresh document on a missing file in a temporary folder of its own: an
// empty root that reports to it.
struct Doc {
  orvotest::TempDir dir;
  plist doc{dir / "t.plist"};
  plistDict &root = *doc.root;
};

std::vector<std::string> lines(const std::string &text, char terminator = '\n');

// The XML lines around a document's root entries, as the store writes them.
// Inline, so that a test file's own constants built from them are
// initialised after them.
inline const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n";
inline const std::string kTail = "</dict>\n</plist>\n";

// A whole XML document whose root entries are `entries`.
inline std::string xmlWith(const std::string &entries) { return kHead + entries + kTail; }

}  // namespace plisttest
