// Opening a document: the header lines up to the root's "<dict>", then the
// root reads the rest. Binary files are converted first (binaryconvert.cpp).
#include <stdexcept>

#include "plist/binaryconvert.h"
#include "plist/fileops.h"
#include "plist/linereader.h"
#include "plist/plistdocument.h"
#include "plist/plistsinks.h"

namespace fs = std::filesystem;

const std::vector<std::string> &plist::StandardHeaders() {
  static const std::vector<std::string> lines = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
      "<plist version=\"1.0\">",
      "<dict>",
  };
  return lines;
}

plist::plist(const fs::path &file) { Load(file); }

plist::plist(const fs::path &file, const fs::path &defaultFile) { Load(file, defaultFile); }

plist::~plist() = default;

void plist::reportFailure(const std::string &message) {
  error = true;
  errorMessage = message;
  if (debug) orvo::plistcore::messages().show(message);
}

void plist::setUpEmptyRoot() { root->Load(nullptr, "root", false, nullptr, this, false); }

void plist::Load(const fs::path &file, const fs::path &defaultFile) {
  if (file.empty()) throw std::invalid_argument("plist: no file given");
  root = std::make_unique<plistDict>();
  savePath = file;
  headers.clear();
  isBinary = false;
  org.clear();
  foundDict = nullptr;

  std::error_code ec;
  fs::path toRead = file;
  if (!fs::exists(file, ec) && !defaultFile.empty()) toRead = defaultFile;
  if (!fs::exists(toRead, ec)) {
    // A missing file: an empty document, ready to be filled and saved.
    error = true;
    headers = StandardHeaders();
    setUpEmptyRoot();
    return;
  }

  plistLineReader in(toRead);
  if (!in.ok()) {
    reportFailure("Could not open file");
    headers = StandardHeaders();
    setUpEmptyRoot();
    return;
  }
  std::string first = in.eof() ? std::string() : in.readLine();
  if (first.compare(0, 6, "bplist") == 0) {
    readBinary(toRead, file);
    return;
  }
  plistLineReader again(toRead);
  readText(again);
}

void plist::readText(plistLineReader &in) {
  bool found = false;
  while (!in.eof()) {
    headers.push_back(in.readLine());
    if (headers.back() == "<dict>") {
      found = true;
      break;
    }
  }
  if (in.aborted()) {
    reportFailure(in.abortMessage());
    headers = StandardHeaders();
    setUpEmptyRoot();
    return;
  }
  if (!found) {
    // No root dictionary: every line is kept and the root stays bare.
    error = true;
    errorMessage = "Not a plist file";
    return;
  }
  root->Load(&in, "root", false, nullptr, this, true);
  if (in.aborted()) {
    // A damaged or hostile file past the reader's bounds: nothing of it is
    // kept, so a later save cannot write back a half-read tree.
    reportFailure(in.abortMessage());
    headers = StandardHeaders();
    root = std::make_unique<plistDict>();
    setUpEmptyRoot();
  }
}

void plist::readBinary(const fs::path &readFrom, const fs::path &file) {
  isBinary = true;
  org = file;
  std::string bytes, message;
  if (!orvo::plistcore::readFileBounded(readFrom, plistLineReader::kDefaultByteLimit, bytes, message)) {
    savePath = fs::path(file.string() + " temp");
    reportFailure(message);
    headers = StandardHeaders();
    setUpEmptyRoot();
    return;
  }
  // A list the converter cannot take stays as it was in the copy, and then
  // reads as "Not a plist file", as with a failed external conversion.
  std::string xml;
  const bool converted = orvo::plistcore::binaryToXml(bytes, xml);
  const std::string &copyText = converted ? xml : bytes;
  fs::path copy = orvo::plistcore::createCopyBeside(file, copyText, message);
  if (copy.empty()) {
    savePath = fs::path(file.string() + " temp");
  } else {
    savePath = copy;
  }
  plistLineReader in(copyText);
  readText(in);
  if (copy.empty()) reportFailure(message);
}
