// Settings through the property-list store.
#include "plist/plistcheck.h"
#include "plist/plistdocument.h"

#include <QFile>
#include <array>
#include <optional>

#include "app/settings.h"
#include "app/storedpath.h"
#include "operations/sessionsettings.h"

namespace settings {
namespace {

std::filesystem::path fsPath(const QString &file) {
  return std::filesystem::path(QFile::encodeName(file).toStdString());
}

std::string s(const QString &text) { return text.toStdString(); }
QString q(const std::string &text) { return QString::fromStdString(text); }

// The stored spellings of the typed choices, in the order of their enums.
constexpr std::array<const char *, 3> methodCodes = {"5", "6", "7"};
constexpr std::array<const char *, 3> levelCodes = {"0", "1", "2"};
constexpr std::array<const char *, 2> nameCodes = {"utf8", "sjis"};

template <typename Enum, std::size_t N>
std::optional<Enum> fromCode(const std::array<const char *, N> &codes, const std::string &text) {
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (text == codes[i]) return static_cast<Enum>(i);
  return std::nullopt;
}

template <typename Enum, std::size_t N>
std::string toCode(const std::array<const char *, N> &codes, Enum value) {
  return codes[static_cast<std::size_t>(value)];
}

// The value of a key when it is there with the type the settings store it
// as; nothing for a missing key or one of another type.
std::optional<std::string> stored(plistDict &root, const std::string &key, const char *type) {
  if (!root.Exists(key) || root.GetType(key) != type) return std::nullopt;
  return root.GetValue(key);
}

QString storedString(plistDict &root, const std::string &key) {
  return q(stored(root, key, "string").value_or(std::string()));
}

bool storedBool(plistDict &root, const std::string &key) {
  return stored(root, key, "boolean").value_or("false") == "true";
}

// The setters keep an entry's type; a key the settings own is replaced when
// it holds another type, so the user's choice is saved.
void clearIfNotA(plistDict &root, const std::string &key, const char *type) {
  if (root.Exists(key) && root.GetType(key) != type) root.Remove(key);
}

void putString(plistDict &root, const std::string &key, const std::string &value) {
  clearIfNotA(root, key, "string");
  root.SetString(key, value);
}

void putBool(plistDict &root, const std::string &key, bool value) {
  clearIfNotA(root, key, "boolean");
  root.SetBoolean(key, value);
}

// Opens the settings document. A file that cannot be read as a property
// list would be read as an empty or partial tree and written back behind its
// own broken lines, so it is moved aside first; the document is then new.
// False when such a file could not be moved: it must not be saved over.
bool open(const QString &file, Document &prefs, QString *movedAside) {
  prefs.reset();
  orvo::plistcore::RewritableDocument opened = orvo::plistcore::openForRewrite(fsPath(file), maxFileBytes);
  if (movedAside && !opened.movedAside.empty()) *movedAside = QFile::decodeName(opened.movedAside.c_str());
  prefs.reset(opened.document.release());
  return opened.canSave;
}

}  // namespace

void DocumentDeleter::operator()(plist *doc) const { delete doc; }

QString fileName() { return QStringLiteral("org.orvo.Orvo.plist"); }

Values read(const QString &file, Document &prefs, QString *movedAside) {
  // A file that could not be moved aside is still only read here: every
  // value is checked below, and this document is never saved.
  open(file, prefs, movedAside);
  // The start-up document is never saved: a binary file's converted copy
  // is not needed past this point.
  prefs->Cleanup();
  plistDict &root = *prefs->root;
  Values v;
  if (auto code = stored(root, "comp", "string"))
    v.comp = fromCode<CompressionMethod>(methodCodes, *code).value_or(v.comp);
  if (auto code = stored(root, "headerlevel", "string"))
    v.headerlevel = fromCode<HeaderLevel>(levelCodes, *code).value_or(v.headerlevel);
  if (auto code = stored(root, "names", "string"))
    v.nameencoding = fromCode<NameEncoding>(nameCodes, *code).value_or(v.nameencoding);
  v.details = storedBool(root, "details");
  v.fullpath = storedBool(root, "fullpath");
  // Folders are stored plain; a file of an earlier version holds them quoted.
  v.archivepath = storedpath::read(storedString(root, "archivepath"));
  v.extractpath = storedpath::read(storedString(root, "extractpath"));
  v.addpath = storedpath::read(storedString(root, "addpath"));
  for (int i = 0; i < 5; ++i) v.recent << storedString(root, "recent" + std::to_string(i));
  return v;
}

bool write(const QString &file, const SessionSettings &state, const QString &version, Document &prefs) {
  // Read afresh: keys of others are kept.
  if (!open(file, prefs, nullptr)) {
    prefs->Cleanup();  // the unreadable file stays as it is, with nothing beside it
    return false;
  }
  plistDict &root = *prefs->root;
  putString(root, "version", s(version));
  putString(root, "comp", toCode(methodCodes, state.comp));
  putString(root, "headerlevel", toCode(levelCodes, state.headerlevel));
  putString(root, "names", toCode(nameCodes, state.nameencoding));
  putBool(root, "details", state.details);
  putBool(root, "fullpath", state.fullpath);
  putString(root, "archivepath", s(state.archivepath));
  putString(root, "extractpath", s(state.extractpath));
  putString(root, "addpath", s(state.addpath));
  for (qsizetype i = 0; i < state.recents.size(); ++i)
    putString(root, "recent" + std::to_string(i), s(state.recents[i]));
  // An archive that left the list leaves the file too: a key beyond the
  // list would bring it back at the next start.
  for (qsizetype i = state.recents.size(); i < 5; ++i)
    if (const std::string key = "recent" + std::to_string(i); root.Exists(key)) root.Remove(key);
  prefs->error = false;
  prefs->Save(true);  // with the converted copy of a binary file removed
  return !prefs->error;
}

}  // namespace settings
