// A property-list document: the tree of `plistDict` nodes read from one file
// and written back to it.
//
// Reading is line-oriented: it expects the layout that Save writes (one
// element or tag pair per line, tab indentation), which is also the layout of
// the common XML writers. A binary property list is converted in process to
// that XML layout in a copy beside the file ("<file> temp"), read from there,
// and converted back over the original on Save. A missing file gives an
// empty document (error set) that can be filled and saved.
//
// Failures are reported in `error` and `errorMessage`, never thrown; only a
// document constructed without a file name raises (std::invalid_argument).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plist/plistdict.h"

class plist {
public:
  explicit plist(const std::filesystem::path &file);
  plist(const std::filesystem::path &file, const std::filesystem::path &defaultFile);
  ~plist();
  plist(const plist &) = delete;
  plist &operator=(const plist &) = delete;

  // Reads `file` (or, when it does not exist, `defaultFile`) into the tree.
  void Load(const std::filesystem::path &file, const std::filesystem::path &defaultFile = {});

  // Writes the tree to savePath; converts back to binary when the document
  // came from a binary file; with cleanUp, removes the converted copy.
  void Save(bool cleanUp = false);
  // As Save, and hides the written file (and the binary original) from file
  // browsers. The file argument is not consulted: savePath is written.
  void SaveAsInvisible(const std::filesystem::path &file, bool cleanUp = false);
  // Deletes the converted copy of a binary document; nothing otherwise.
  void Cleanup();

  // Search over scalar values, one match at a time.
  bool Find(const std::string &text);
  bool FindNext(const std::string &text);
  void ClearSearch(plistDict *node);

  // Puts the document's lines, with a search mark after each key, on the
  // clipboard (lines end in a carriage return).
  void Dump();
  // The text Dump puts on the clipboard.
  std::string DumpText() const;

  // The text Save writes to the file.
  std::string SaveText() const;

  // ---- Fields -----------------------------------------------------------
  std::unique_ptr<plistDict> root;
  bool error = false;
  std::string errorMessage;
  std::filesystem::path savePath;
  std::vector<std::string> headers;  // the file's lines up to and including "<dict>"
  bool isBinary = false;
  std::filesystem::path org;  // a binary document's own file, replaced by Save
  bool debug = false;         // failure reports are also shown in a message box

  plistDict *foundDict = nullptr;
  std::string foundKey;
  std::string foundValue;
  std::string foundType;
  std::string lastSearch;

  // The four header lines of a new document.
  static const std::vector<std::string> &StandardHeaders();

private:
  bool ReadStructure(plistDict *node, const std::string &text, const std::string &mode);
  void readText(plistLineReader &in);
  void readBinary(const std::filesystem::path &readFrom, const std::filesystem::path &file);
  void setUpEmptyRoot();
  void convertBack(bool hide);
  void reportFailure(const std::string &message);
};
