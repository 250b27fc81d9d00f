// The writer: one element or tag per line, tab indentation, behind the
// header lines kept from the file; also the dump, which is the same layout
// with carriage returns and a search mark under every key.
#include "plist/fileops.h"
#include "plist/plistdict.h"
#include "plist/plistdocument.h"
#include "plist/plistsinks.h"

namespace {

// Scanning resumes after the inserted text, so a replacement that contains `from` is not matched
// again.
void replaceAll(std::string &text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

// Replaces < and > with their entity forms before a value is placed between tags.
std::string plistDict::BracketsToCode(std::string_view text) {
  std::string out(text);
  replaceAll(out, "<", "&lt;");
  replaceAll(out, ">", "&gt;");
  return out;
}

// Walks the key/type entries in their stored order, writing one line per element. A container key
// writes one element per child position it has, and an empty child is written as a self-closing
// tag.
void plistDict::writeLines(std::string &out, int level, const char *lineEnd, bool searchMarks) const {
  const std::string indent(static_cast<std::size_t>(level < 0 ? 0 : level), '\t');
  auto line = [&](std::string_view text) {
    out += indent;
    out += text;
    out += lineEnd;
  };
  for (const auto &entry : types_.entries()) {
    const std::string &key = entry.key;
    const std::string &type = entry.value;
    const bool container = type == "dict" || type == "array";
    std::string value;
    if (!container) {
      // A value whose closing tag never came has no text: written empty.
      if (const std::string *v = values_.find(key)) value = BracketsToCode(*v);
    }
    // Members of an array dictionary are written without key lines or search marks.
    if (!isArray) {
      line("<key>" + key + "</key>");
      if (searchMarks) line(searched_.contains(key) ? "<search/>" : "<nosearch/>");
    }
    if (type == "data") {
      line("<data>");
      line(value);
      line("</data>");
    } else if (container) {
      for (std::size_t at : childPositions(key)) {
        const plistDict *c = children_[at].get();
        if (c->count() == 0) {
          line("<" + type + "/>");
        } else {
          line("<" + type + ">");
          // The child's lines go one tab deeper, between this level's opening and closing tags.
          c->writeLines(out, level + 1, lineEnd, searchMarks);
          line("</" + type + ">");
        }
      }
    } else if (type == "boolean") {
      // Any stored text other than "true" is written as false.
      line(value == "true" ? "<true/>" : "<false/>");
    } else {
      line("<" + type + ">" + value + "</" + type + ">");
    }
  }
}

void plistDict::Write(std::string &out, int level) const { writeLines(out, level, "\n", false); }

// The dump differs from Write only in carriage-return line ends and the search mark under each
// key.
void plistDict::DumpText(std::string &out, int level) const { writeLines(out, level, "\r", true); }

void plistDict::Dump(int level) {
  std::string text;
  DumpText(text, level);
  orvo::plistcore::appendToClipboard(text);
}

// ---- The document ---------------------------------------------------------

std::string plist::SaveText() const {
  std::string out;
  for (const auto &h : headers) {
    out += h;
    out += '\n';
  }
  // The root is written one tab in, followed by the closing dict and plist tags.
  if (root) root->Write(out, 1);
  out += "</dict>\n</plist>\n";
  return out;
}

void plist::Save(bool cleanUp) {
  std::string message;
  // A failed write is reported, but the binary conversion and the cleanup still run.
  if (!orvo::plistcore::atomicWrite(savePath, SaveText(), message)) reportFailure(message);
  if (isBinary) convertBack(false);
  if (cleanUp) Cleanup();
}

void plist::SaveAsInvisible(const std::filesystem::path & /*file*/, bool cleanUp) {
  std::string message;
  if (orvo::plistcore::atomicWrite(savePath, SaveText(), message)) {
    orvo::plistcore::hideFile(savePath);
  } else {
    reportFailure(message);
  }
  if (isBinary) convertBack(true);
  if (cleanUp) Cleanup();
}

void plist::Cleanup() {
  if (!isBinary) return;
  std::error_code ec;
  // The error code form makes a failed removal pass silently.
  std::filesystem::remove(savePath, ec);
}

std::string plist::DumpText() const {
  std::string out;
  for (const auto &h : headers) {
    out += h;
    out += '\r';
  }
  if (root) root->DumpText(out, 1);
  out += "</dict>\r</plist>\r";
  return out;
}

void plist::Dump() {
  orvo::plistcore::ClipboardSink &board = orvo::plistcore::clipboard();
  // The clipboard is cleared and then set to the header lines, so its earlier text is replaced.
  // The root's Dump and the final append then add to it.
  board.setText(std::string());
  std::string head;
  for (const auto &h : headers) {
    head += h;
    head += '\r';
  }
  board.setText(head);
  if (root) root->Dump(1);
  orvo::plistcore::appendToClipboard("</dict>\r</plist>\r");
}
