// Search over the tree's scalar values, one match at a time: every node
// remembers which of its keys a search has reported already.
#include "plist/plistdict.h"
#include "plist/plistdocument.h"

namespace {

// Both sides go through `foldKey`, so the match ignores case.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
  return orvo::plistcore::foldKey(text).find(orvo::plistcore::foldKey(part)) != std::string::npos;
}

}  // namespace

// Clearing every mark first makes the search report the first match in entry order again.
bool plist::Find(const std::string &text) {
  foundDict = nullptr;
  foundKey.clear();
  foundValue.clear();
  foundType.clear();
  ClearSearch(root.get());
  lastSearch = text;
  return ReadStructure(root.get(), text, "valueSearch");
}

// With the same text the marks stay, so matches already reported are skipped. Other text clears
// them and the search starts over.
bool plist::FindNext(const std::string &text) {
  if (text != lastSearch) ClearSearch(root.get());
  return ReadStructure(root.get(), text, "valueSearch");
}

// Walks each node with its own cursor, which leaves that cursor at its end.
void plist::ClearSearch(plistDict *node) {
  if (!node) return;
  node->MoveFirst();
  while (!node->eof) {
    const std::string key = node->CurrentKey();
    if (node->eof) break;
    const std::string type = node->GetType(key);
    if (type == "dict" || type == "array") {
      ClearSearch(node->findChild(key));
    } else {
      node->setSearched(key, false);
    }
    node->MoveNext();
  }
}

// Goes depth-first through containers, matching only scalar entries. It stops at the first match
// whose mark is unset, records it in the found fields and marks it, so the next call passes it by.
// The mode "keySearch" compares keys instead of values.
bool plist::ReadStructure(plistDict *node, const std::string &text, const std::string &mode) {
  if (!node) return false;
  node->MoveFirst();
  for (;;) {
    if (node->eof) return false;
    const std::string key = node->CurrentKey();
    if (node->eof) return false;
    const std::string type = node->GetType(key);
    if (type == "dict" || type == "array") {
      if (ReadStructure(node->findChild(key), text, mode)) return true;
    } else {
      const std::string value = node->GetValue(key, std::string());
      const bool match = (mode == "valueSearch" && containsIgnoringCase(value, text)) ||
                         (mode == "keySearch" && containsIgnoringCase(key, text));
      if (match) {
        const bool *mark = node->searched().find(key);
        if (!mark) node->setSearched(key, false);
        if (!mark || !*mark) {
          foundDict = node;
          foundKey = key;
          foundType = type;
          foundValue = value;
          node->setSearched(key, true);
          return true;
        }
      }
    }
    node->MoveNext();
  }
}
