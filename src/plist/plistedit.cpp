// Tree editing: containers added under keys, members appended to arrays,
// entries removed, moved, copied and renamed, and a node's absolute path.
#include <algorithm>

#include "plist/plistdict.h"
#include "plist/plistdocument.h"

using orvo::plistcore::foldKey;
using orvo::plistcore::sameKey;

namespace {

bool isContainerType(const std::string &type) { return type == "dict" || type == "array"; }

// The position a key names in an array: digits only, no leading zeros.
bool positionOf(std::string_view key, std::int64_t &position) {
  if (key.empty() || key.size() > 18) return false;
  if (key.size() > 1 && key.front() == '0') return false;
  std::int64_t v = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  position = v;
  return true;
}

}  // namespace

// ---- Containers -----------------------------------------------------------

plistDict *plistDict::addContainer(const std::string &childName, bool array) {
  types_.set(childName, array ? "array" : "dict");
  auto node = std::make_unique<plistDict>();
  node->name = childName;
  node->isArray = array;
  node->parent = this;
  node->rootClass = rootClass;
  plistDict *raw = node.get();
  if (childIndexValid_) childIndex_[foldKey(childName)].push_back(children_.size());
  childrenNames_.push_back(childName);
  children_.push_back(std::move(node));
  return raw;
}

void plistDict::AddChild(const std::string &childName) {
  clearError();
  if (types_.contains(childName)) {
    SetError(true, "Child exists: " + childName + " already exists");
    return;
  }
  addContainer(childName, false);
  searched_.set(childName, false);
}

bool plistDict::AddArray(const std::string &childName) {
  clearError();
  if (types_.contains(childName)) {
    SetError(true, "Array exists: " + childName + " already exists");
    return false;
  }
  addContainer(childName, true);
  searched_.set(childName, false);
  return true;
}

bool plistDict::CheckArray() {
  clearError();
  if (!isArray) {
    SetError(true, name + " is not an array");
    return false;
  }
  return true;
}

// ---- Appending ------------------------------------------------------------

std::string plistDict::appendKey() {
  indexOf = count();
  return std::to_string(indexOf);
}

void plistDict::appendScalar(const std::string &type, std::string value) {
  std::string key = appendKey();
  values_.set(key, std::move(value));
  types_.set(key, type);
}

plistDict *plistDict::appendContainer(bool array) {
  // Members of arrays carry their key as their name, dictionaries included,
  // so absolute paths below them name every level.
  return addContainer(appendKey(), array);
}

void plistDict::AppendInteger(std::int64_t value) {
  if (!CheckArray()) return;
  appendScalar("integer", std::to_string(value));
}

void plistDict::AppendBoolean(bool value) {
  if (!CheckArray()) return;
  appendScalar("boolean", value ? "true" : "false");
}

void plistDict::AppendDouble(double value) {
  if (!CheckArray()) return;
  appendScalar("real", orvo::plistcore::formatDefaultDouble(value));
}

void plistDict::AppendString(const std::string &value) {
  if (!CheckArray()) return;
  appendScalar("string", value);
}

void plistDict::AppendData(const std::string &value) {
  if (!CheckArray()) return;
  appendScalar("data", value);
}

void plistDict::AppendDate(const plistDate &value) {
  if (!CheckArray()) return;
  appendScalar("date", orvo::plistcore::formatDate(value));
}

void plistDict::AppendDict() {
  if (!CheckArray()) return;
  appendContainer(false);
}

void plistDict::AppendArray() {
  if (!CheckArray()) return;
  appendContainer(true);
}

// ---- Removing -------------------------------------------------------------

void plistDict::removeChildListedAs(std::string_view childName, bool lastOnly) {
  std::vector<std::size_t> at = childPositions(childName);
  if (at.empty()) return;
  if (lastOnly) at.erase(at.begin(), at.end() - 1);
  std::sort(at.rbegin(), at.rend());
  for (std::size_t i : at) {
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    childrenNames_.erase(childrenNames_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  childIndexValid_ = false;
}

void plistDict::Remove(const std::string &key) {
  std::int64_t position = 0;
  if (isArray && positionOf(key, position) && position < count()) {
    // In an array a member's key is its position: remove it as one, so the
    // members after it close the gap instead of leaving a hole in the keys.
    Remove(position);
    return;
  }
  values_.erase(key);
  if (!types_.erase(key)) throw std::out_of_range("Key not found: " + key);
  removeChildListedAs(key, true);
}

void plistDict::Remove(std::int64_t position) {
  if (!CheckArray()) return;
  if (position < 0 || position > count() - 1) {
    SetError(true, "Subscript out of range");
    return;
  }
  removePosition(position);
}

void plistDict::removePosition(std::int64_t position) {
  const std::string key = std::to_string(position);
  if (isContainerType(types_.at(key))) removeChildListedAs(key, false);
  values_.erase(key);
  types_.erase(key);
  // Close the gap: every later member moves down by one, keeping its place
  // in the entry order (the tables are rebuilt rather than re-keyed in
  // place, which would move the re-added keys to the end of the order).
  auto shifted = [position](const std::string &k) {
    std::int64_t p = 0;
    if (positionOf(k, p) && p > position) return std::to_string(p - 1);
    return k;
  };
  Table newTypes, newValues;
  for (const auto &e : types_.entries()) newTypes.set(shifted(e.key), e.value);
  for (const auto &e : values_.entries()) newValues.set(shifted(e.key), e.value);
  MarkTable newSearched;
  for (const auto &e : searched_.entries()) {
    if (e.key != key) newSearched.set(shifted(e.key), e.value);
  }
  types_ = std::move(newTypes);
  values_ = std::move(newValues);
  searched_ = std::move(newSearched);
  for (std::size_t i = 0; i < childrenNames_.size(); ++i) {
    std::string moved = shifted(childrenNames_[i]);
    if (moved != childrenNames_[i]) {
      childrenNames_[i] = moved;
      children_[i]->name = moved;
    }
  }
  childIndexValid_ = false;
}

// ---- Moving and copying ---------------------------------------------------

bool plistDict::isInside(const plistDict *ancestor) const {
  for (const plistDict *p = this; p; p = p->parent) {
    if (p == ancestor) return true;
  }
  return false;
}

bool plistDict::copyEntry(const std::string &key, plistDict *destination, const std::string &target) {
  const std::string type = types_.at(key);
  if (isContainerType(type)) {
    const bool array = type == "array";
    plistDict *source = firstChildNamed(key);
    plistDict *targetNode = nullptr;
    if (!destination->isArray) {
      const std::string *existing = destination->types_.find(target);
      if (existing && *existing != type) {
        // A container of the other kind (or a scalar) already holds the name.
        destination->SetError(true, "Type Mismatch: " + target + " is a " + *existing);
        return false;
      }
      if (array) {
        destination->AddArray(target);
      } else {
        destination->AddChild(target);
      }
      targetNode = destination->firstChildNamed(target);
    } else {
      if (array) {
        destination->AppendArray();
      } else {
        destination->AppendDict();
      }
      targetNode = destination->index(destination->count() - 1);
    }
    if (!targetNode) return false;
    if (!source) return true;
    bool ok = true;
    source->MoveFirst();
    while (!source->eof) {
      std::string k = source->CurrentKey();
      if (!source->eof) ok = source->copyEntry(k, targetNode, k) && ok;
      source->MoveNext();
    }
    return ok;
  }

  static const char *const kScalarTypes[] = {"string", "boolean", "real", "integer", "data", "date"};
  if (std::find(std::begin(kScalarTypes), std::end(kScalarTypes), type) == std::end(kScalarTypes))
    return false;  // a type the store cannot copy: nothing copied
  // The value text is copied as it stands: going through the typed getter and
  // setter would cut a real to one decimal and turn an unreadable date into
  // the current time.
  const std::string *found = values_.find(key);
  std::string value = found ? *found : std::string();
  if (destination->isArray) {
    if (!destination->CheckArray()) return false;
    destination->appendScalar(type, std::move(value));
    return true;
  }
  if (type == "data") {
    destination->SetData(target, value);
    return true;
  }
  if (destination->CheckType(target, type) == 0) return false;
  destination->store(target, type, std::move(value));
  return true;
}

void plistDict::Move(const std::string &key, plistDict *destination, bool deleteSource, const std::string &newName) {
  clearError();
  if (!destination) {
    SetError(true, "Destination is nil");
    return;
  }
  if (!Exists(key)) {
    SetError(true, "Source does not exist.");
    return;
  }
  const std::string target = newName.empty() ? key : newName;
  if (destination == this && !isArray && sameKey(target, key)) return;  // already there
  if (isContainerType(types_.at(key))) {
    const plistDict *source = firstChildNamed(key);
    if (source && destination->isInside(source)) {
      SetError(true, "Destination is inside the source");
      return;
    }
  }
  const bool copied = copyEntry(key, destination, target);
  // A failed copy keeps the source: removing it would lose the entry.
  if (deleteSource && copied) Remove(key);
}

void plistDict::Move(const std::string &key, plistDict *destination) { Move(key, destination, true, std::string()); }

void plistDict::Copy(const std::string &key, plistDict *destination) { Move(key, destination, false, std::string()); }

void plistDict::Rename(const std::string &oldKey, const std::string &newKey) {
  clearError();
  if (Exists(newKey)) {
    SetError(true, "Key " + newKey + " already exists.");
    return;
  }
  Move(oldKey, this, true, newKey);
}

std::string plistDict::AbsolutePath() {
  std::string text = ":" + name;
  for (plistDict *p = parent; p; p = p->parent) {
    if (p->name == "root") {
      text = ":root" + text;
      break;
    }
    text = ":" + p->name + text;
  }
  path = text;
  return text;
}
