// The node: entries and their types, typed reading with defaults, typed
// writing with type checks, the entry cursor and error reports.
#include "plist/plistdict.h"

#include "plist/plistdocument.h"
#include "plist/plistsinks.h"

using orvo::plistcore::foldKey;

namespace {
bool isContainerType(const std::string &type) { return type == "dict" || type == "array"; }
}  // namespace

plistDict::plistDict() = default;

plistDict::~plistDict() {
  // Children are released from the deepest level up without recursion, so a
  // very deep tree built through the API cannot exhaust the stack here.
  std::vector<std::unique_ptr<plistDict>> pending;
  for (auto &c : children_) pending.push_back(std::move(c));
  children_.clear();
  while (!pending.empty()) {
    std::unique_ptr<plistDict> node = std::move(pending.back());
    pending.pop_back();
    for (auto &c : node->children_) pending.push_back(std::move(c));
    node->children_.clear();
  }
}

// ---- Errors ---------------------------------------------------------------

void plistDict::SetError(bool failed, const std::string &message) {
  if (!rootClass) return;
  rootClass->error = failed;
  rootClass->errorMessage = message;
  if (failed && rootClass->debug) orvo::plistcore::messages().show(message);
}

void plistDict::clearError() { SetError(false, std::string()); }

// ---- Lookup ---------------------------------------------------------------

std::vector<std::size_t> plistDict::childPositions(std::string_view childName) const {
  if (!childIndexValid_) {
    childIndex_.clear();
    for (std::size_t i = 0; i < childrenNames_.size(); ++i) childIndex_[foldKey(childrenNames_[i])].push_back(i);
    childIndexValid_ = true;
  }
  auto it = childIndex_.find(foldKey(childName));
  if (it == childIndex_.end()) return {};
  return it->second;
}

plistDict *plistDict::firstChildNamed(std::string_view childName) const {
  std::vector<std::size_t> at = childPositions(childName);
  return at.empty() ? nullptr : children_[at.front()].get();
}

plistDict *plistDict::child(const std::string &childName) {
  if (plistDict *found = firstChildNamed(childName)) return found;
  AddChild(childName);
  // When the name is held by a scalar entry AddChild refused: no child.
  return firstChildNamed(childName);
}

plistDict *plistDict::index(std::int64_t n) { return firstChildNamed(std::to_string(n)); }

bool plistDict::Exists(const std::string &key) const { return types_.contains(key); }

std::string plistDict::GetType(const std::string &key) const { return types_.at(key); }

std::int64_t plistDict::count() const { return static_cast<std::int64_t>(types_.size()); }

// ---- Cursor ---------------------------------------------------------------

void plistDict::MoveFirst() {
  currentIndex = 0;
  eof = false;
}

void plistDict::MoveNext() {
  ++currentIndex;
  if (currentIndex > count() - 1) {
    currentIndex = 0;
    eof = true;
  }
}

void plistDict::MoveLast() { currentIndex = count() - 1; }

std::string plistDict::CurrentKey() {
  if (currentIndex < 0 || currentIndex >= count()) {
    eof = true;
    currentIndex = 0;
    return std::string();
  }
  return types_.keyAt(static_cast<std::size_t>(currentIndex));
}

// ---- Type checks ----------------------------------------------------------

int plistDict::CheckType(const std::string &key, const std::string &type) {
  clearError();
  const std::string *stored = types_.find(key);
  if (!stored) return 2;
  if (*stored == type) return 1;
  SetError(true, "Type Mismatch: " + key + " is a " + *stored);
  return 0;
}

bool plistDict::TypeOK(const std::string &key) {
  const std::string &type = types_.at(key);
  if (isContainerType(type)) {
    SetError(true, "Illegal Type: " + key + " is a " + type);
    return false;
  }
  return true;
}

std::string plistDict::MakeTwo(int n) { return orvo::plistcore::makeTwo(n); }

// ---- Reading --------------------------------------------------------------

std::string plistDict::GetValue(const std::string &key, const std::string &defaultValue) {
  if (!Exists(key)) SetString(key, defaultValue);
  if (rootClass) clearError();
  const std::string *value = values_.find(key);
  if (!value) {
    SetError(true, "Key " + key + " does not exist");
    return std::string();
  }
  if (!TypeOK(key)) return std::string();
  return *value;
}

std::string plistDict::GetString(const std::string &key, const std::string &defaultValue) {
  return GetValue(key, defaultValue);
}

std::string plistDict::GetData(const std::string &key, const std::string &defaultValue) {
  return GetValue(key, defaultValue);
}

std::int64_t plistDict::GetInteger(const std::string &key, std::int64_t defaultValue) {
  if (!Exists(key)) setWholeNumber(key, defaultValue);
  if (!TypeOK(key)) return 0;
  if (types_.at(key) == "date") {
    SetError(true, "Type Mismatch: " + key + " is a date");
    return -1;
  }
  return orvo::plistcore::parseWhole(GetValue(key, std::string()));
}

double plistDict::GetDouble(const std::string &key, double defaultValue) {
  if (!Exists(key)) SetDouble(key, defaultValue);
  if (!TypeOK(key)) return 0;
  if (types_.at(key) == "date") {
    SetError(true, "Type Mismatch: " + key + " is a date");
    return -1;
  }
  return orvo::plistcore::parseNumber(GetValue(key, std::string()));
}

double plistDict::GetReal(const std::string &key, double defaultValue) {
  if (!Exists(key)) SetReal(key, defaultValue);
  if (!TypeOK(key)) return 0;
  if (types_.at(key) == "date") {
    SetError(true, "Type Mismatch: " + key + " is a date");
    return -1;
  }
  return orvo::plistcore::parseNumber(GetValue(key, std::string()));
}

bool plistDict::GetBoolean(const std::string &key, bool defaultValue) {
  if (!Exists(key)) SetBoolean(key, defaultValue);
  const std::string &type = types_.at(key);
  if (type != "boolean") {
    SetError(true, "Type Mismatch: " + key + " is a " + type);
    return false;
  }
  const std::string *value = values_.find(key);
  return value && *value == "true";
}

plistDate plistDict::GetDate(const std::string &key) { return GetDate(key, plistDate::now()); }

plistDate plistDict::GetDate(const std::string &key, const plistDate &defaultValue) {
  plistDate result = plistDate::now();
  if (!Exists(key)) SetDate(key, defaultValue);
  if (!TypeOK(key)) return result;
  // A text in neither date form gives the current date and time.
  if (auto parsed = orvo::plistcore::parseDate(GetValue(key, std::string()))) result = *parsed;
  return result;
}

// ---- Writing --------------------------------------------------------------

void plistDict::store(const std::string &key, const std::string &type, std::string value) {
  values_.set(key, std::move(value));
  types_.set(key, type);
  searched_.set(key, false);
}

void plistDict::SetString(const std::string &key, const std::string &value) {
  if (CheckType(key, "string") == 0) return;
  store(key, "string", value);
}

void plistDict::SetInteger(const std::string &key, double value) {
  if (CheckType(key, "integer") == 0) return;
  store(key, "integer", orvo::plistcore::formatWhole(value));
}

void plistDict::setWholeNumber(const std::string &key, std::int64_t value) {
  if (CheckType(key, "integer") == 0) return;
  store(key, "integer", std::to_string(value));
}

void plistDict::SetDouble(const std::string &key, double value) {
  if (CheckType(key, "real") == 0) return;
  store(key, "real", orvo::plistcore::formatOneDecimal(value));
}

void plistDict::SetReal(const std::string &key, double value) {
  if (CheckType(key, "real") == 0) return;
  store(key, "real", orvo::plistcore::formatOneDecimal(value));
}

void plistDict::SetBoolean(const std::string &key, bool value) {
  if (CheckType(key, "boolean") == 0) return;
  store(key, "boolean", value ? "true" : "false");
}

void plistDict::SetData(const std::string &key, const std::string &value) {
  // No type check: data replaces an entry of any type. A container it
  // replaces loses its child node too, so no orphan child stays listed.
  const std::string *type = types_.find(key);
  if (type && isContainerType(*type)) removeChildListedAs(key, false);
  store(key, "data", value);
}

void plistDict::SetDate(const std::string &key, const plistDate &value) {
  if (CheckType(key, "date") == 0) return;
  store(key, "date", orvo::plistcore::formatDate(value));
}
