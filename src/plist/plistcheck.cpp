#include "plist/plistcheck.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "plist/binaryconvert.h"
#include "plist/fileops.h"
#include "plist/plistdict.h"
#include "plist/plistdocument.h"

namespace fs = std::filesystem;

namespace orvo::plistcore {
namespace {

// True for a code point XML 1.0 allows in a document.
bool isXmlChar(std::uint32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Walks the text as UTF-8; empty text when every character is well formed
// and (with `xmlCharsOnly`) allowed in XML.
std::string textProblem(std::string_view text, bool xmlCharsOnly) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::uint32_t c = 0;
    std::size_t n = 0;
    if (b < 0x80) {
      c = b, n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, n = 4;
    } else {
      return "Not UTF-8 text";
    }
    if (i + n > text.size()) return "Not UTF-8 text";
    for (std::size_t k = 1; k < n; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return "Not UTF-8 text";
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms are not UTF-8.
    if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000)) return "Not UTF-8 text";
    if (xmlCharsOnly && !isXmlChar(c)) return "A character XML does not allow";
    i += n;
  }
  return {};
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// The store writes ampersands bare; a full parser wants them as "&amp;".
// Ampersands that already start a character reference stay.
std::string escapeBareAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    bool reference = false;
    for (std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;", "#"}) {
      if (rest.substr(0, name.size()) == name) reference = true;
    }
    out += reference ? "&" : "&amp;";
  }
  return out;
}

struct PlistFree {
  void operator()(void *p) const { plist_free(static_cast<plist_t>(p)); }
};

// What a full XML property-list parser says of the text.
std::string parserProblem(std::string_view text) {
  const std::string escaped = escapeBareAmpersands(text);
  if (escaped.size() > std::numeric_limits<std::uint32_t>::max()) return "File too large";
  plist_t parsed = nullptr;
  plist_from_xml(escaped.data(), static_cast<std::uint32_t>(escaped.size()), &parsed);
  std::unique_ptr<void, PlistFree> tree(parsed);
  if (!parsed) return "Not a well-formed property list";
  if (plist_get_node_type(parsed) != PLIST_DICT) return "Not a plist file";
  return {};
}

// `fromBinary`: the text was converted from a binary list, whose strings may
// hold any character (they go back into a binary list on save); they must
// still be UTF-8, or the conversion back would not be read again.
std::string structureProblem(std::string_view text, bool fromBinary) {
  if (text.empty()) return "Empty file";
  if (std::string problem = textProblem(text, !fromBinary); !problem.empty()) return problem;

  // The store's own reader: it must find the root dictionary and read it
  // within its bounds.
  plistLineReader in{std::string(text)};
  bool found = false;
  std::string rewritten;  // what a save of the tree the store reads would write
  while (!in.eof()) {
    const std::string line = in.readLine();
    rewritten += line + "\n";
    if (line == "<dict>") {
      found = true;
      break;
    }
  }
  if (in.aborted()) return in.abortMessage();
  if (!found) return "Not a plist file";
  plistDict root;
  root.Load(&in, "root", false, nullptr, nullptr, true);
  if (in.aborted()) return in.abortMessage();
  // After the root's closing tag: the closing plist tag and nothing more. A
  // truncated file lacks it; a file written after broken text has more.
  bool closed = false;
  while (!in.eof()) {
    const std::string line = in.readLine();
    if (isBlank(line)) continue;
    if (closed || line != "</plist>") return closed ? "Text after the property list" : "Not a complete plist file";
    closed = true;
  }
  if (in.aborted()) return in.abortMessage();
  if (!closed) return "Not a complete plist file";

  // A full XML parser: tags that pair up, known elements, a dictionary
  // root. What the store would write back must pass as well, or the next
  // read would find it unreadable (a comment inside the dictionary, for
  // one, is read by the store as an element and written back as a tag).
  root.Write(rewritten, 1);
  rewritten += "</dict>\n</plist>\n";
  if (std::string problem = parserProblem(text); !problem.empty()) return problem;
  if (!parserProblem(rewritten).empty()) return "Not a property list the store can keep";
  return {};
}

}  // namespace

std::string unreadableXmlReason(std::string_view text) { return structureProblem(text, false); }

std::string unreadableReason(const fs::path &file, std::size_t byteLimit) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  std::string bytes, message;
  if (!readFileBounded(file, byteLimit, bytes, message)) return message;
  if (bytes.compare(0, 6, "bplist") == 0) {
    std::string xml;
    if (!binaryToXml(bytes, xml)) return "Not a readable binary property list";
    return structureProblem(xml, true);
  }
  return unreadableXmlReason(bytes);
}

RewritableDocument openForRewrite(const fs::path &file, std::size_t byteLimit) {
  RewritableDocument out;
  out.unreadable = unreadableReason(file, byteLimit);
  if (!out.unreadable.empty()) {
    std::string message;
    out.canSave = moveAside(file, out.movedAside, message);
  }
  out.document = std::make_unique<plist>(file);  // moved aside: a missing file, an empty document
  return out;
}

}  // namespace orvo::plistcore
