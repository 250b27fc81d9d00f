// A node of the property-list tree: a dictionary (entries under text keys)
// or an array (entries under their positions "0", "1", ...). A node holds its
// scalar entries itself and owns one child node per container entry.
//
// Failures are reported to the node's document (`rootClass`) through its
// `error` and `errorMessage` fields; operations then return a neutral value
// (empty text, 0, false). Only `GetType`, `Remove` (text key) and the reading
// getters' internal type check raise (std::out_of_range) on a key that does
// not exist, as the table lookup does.
//
// Keys ignore letter case (ASCII) everywhere: in the tables, in the child
// lookup and in search marks.
//
// The window and control bindings at the end are defined in orvo_plist_qt;
// the core library (orvo_plist) has no Qt and only declares them.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plist/keytable.h"
#include "plist/plistvalues.h"

class plist;
class plistLineReader;

class QWidget;
class QTextEdit;
class QPlainTextEdit;
class QLineEdit;
class QLabel;
class QCheckBox;
class QRadioButton;
class QColor;
class QString;
template <typename T>
class QList;

class plistDict {
public:
  plistDict();
  ~plistDict();
  plistDict(const plistDict &) = delete;
  plistDict &operator=(const plistDict &) = delete;

  // ---- Reading from a stream (reader) -----------------------------------
  // Makes this node a container named `name` and, when readNow, reads its
  // entries from the stream up to its closing tag. A null stream reads nothing.
  void Load(plistLineReader *stream, const std::string &name, bool isArray, plistDict *parent, plist *document,
            bool readNow);
  static std::string LStripNonPrintingChars(std::string_view text);
  static std::string CodeToBrackets(std::string_view text);

  // ---- Writing (writer) -------------------------------------------------
  // Appends the node's entries as file lines at `level` tabs, each line
  // followed by "\n".
  void Write(std::string &out, int level) const;
  static std::string BracketsToCode(std::string_view text);

  // ---- Lookup and cursor ------------------------------------------------
  // The child under `name`; creates an empty dictionary child when there is
  // none. Null when the name is held by a scalar entry (no child can be made).
  plistDict *child(const std::string &name);
  // The child listed under the decimal text of n; null when none.
  plistDict *index(std::int64_t n);
  bool Exists(const std::string &key) const;
  std::string GetType(const std::string &key) const;  // raises when missing
  std::int64_t count() const;

  void MoveFirst();
  void MoveNext();
  void MoveLast();
  std::string CurrentKey();

  // ---- Typed reading (a missing key is stored with the default) ----------
  std::string GetValue(const std::string &key, const std::string &defaultValue = {});
  std::string GetString(const std::string &key, const std::string &defaultValue = {});
  std::string GetData(const std::string &key, const std::string &defaultValue = {});
  std::int64_t GetInteger(const std::string &key, std::int64_t defaultValue = 0);
  double GetDouble(const std::string &key, double defaultValue = 0);
  double GetReal(const std::string &key, double defaultValue = 0);
  bool GetBoolean(const std::string &key, bool defaultValue = true);
  plistDate GetDate(const std::string &key);  // default: now
  plistDate GetDate(const std::string &key, const plistDate &defaultValue);

  // ---- Typed writing ----------------------------------------------------
  void SetString(const std::string &key, const std::string &value);
  void SetInteger(const std::string &key, double value);
  template <std::integral T>
  void SetInteger(const std::string &key, T value) {
    setWholeNumber(key, static_cast<std::int64_t>(value));
  }
  void SetDouble(const std::string &key, double value);
  void SetReal(const std::string &key, double value);
  void SetBoolean(const std::string &key, bool value);
  void SetData(const std::string &key, const std::string &value);
  void SetDate(const std::string &key, const plistDate &value);

  void SetError(bool failed, const std::string &message);

  // ---- Tree editing -----------------------------------------------------
  void AddChild(const std::string &name);
  bool AddArray(const std::string &name);
  bool CheckArray();
  void AppendInteger(std::int64_t value);
  void AppendBoolean(bool value);
  void AppendDouble(double value);
  void AppendString(const std::string &value);
  void AppendData(const std::string &value);
  void AppendDate(const plistDate &value);
  void AppendDict();
  void AppendArray();
  // A text key; in an array node a position text ("2") is removed as the
  // position, so the members are renumbered.
  void Remove(const std::string &key);
  void Remove(std::int64_t position);
  void Move(const std::string &key, plistDict *destination, bool deleteSource, const std::string &newName);
  void Move(const std::string &key, plistDict *destination);
  void Copy(const std::string &key, plistDict *destination);
  void Rename(const std::string &oldKey, const std::string &newKey);
  std::string AbsolutePath();

  // ---- Dump (appends this node's lines to the clipboard text) -----------
  void Dump(int level);
  // The dump lines without touching the clipboard.
  void DumpText(std::string &out, int level) const;

  // ---- Window and control bindings (orvo_plist_qt) ----------------------
  void SetWindow(const std::string &key, QWidget *window);
  void GetWindow(const std::string &key, QWidget *window);
  void AppendWindow(QWidget *window);
  void AppendColor(const QColor &color);
  void SetList(const std::string &key, const QList<QString> &list, int first, int last);
  void GetList(const std::string &key, QList<QString> &list, int base);
  void AppendList(const QList<QString> &list, int first, int last);
  void SetEditField(QTextEdit *field);
  void GetEditField(QTextEdit *field);
  void SetEditField(QPlainTextEdit *field);
  void GetEditField(QPlainTextEdit *field);
  void SetTextField(QLineEdit *field);
  void GetTextField(QLineEdit *field);
  void SetStaticText(QLabel *label);
  void GetStaticText(QLabel *label);
  void SetCheckbox(QCheckBox *box);
  void GetCheckbox(QCheckBox *box);
  void SetRadio(QRadioButton *button);
  void GetRadio(QRadioButton *button);

  // ---- Read-only views of the node's tables -----------------------------
  using Table = orvo::plistcore::KeyTable<std::string>;
  using MarkTable = orvo::plistcore::KeyTable<bool>;
  const Table &values() const { return values_; }
  const Table &types() const { return types_; }
  const MarkTable &searched() const { return searched_; }
  std::size_t childCount() const { return children_.size(); }
  // The first child listed under the name (letter case ignored); never creates.
  plistDict *findChild(std::string_view childName) const { return firstChildNamed(childName); }
  plistDict *childAt(std::size_t i) const { return children_.at(i).get(); }
  const std::string &childNameAt(std::size_t i) const { return childrenNames_.at(i); }

  // Marks a key as reported (true) or not (false) by a search.
  void setSearched(const std::string &key, bool reported) { searched_.set(key, reported); }

  // ---- Fields -----------------------------------------------------------
  std::string name;
  std::int64_t indexOf = -1;
  bool isArray = false;
  plistDict *parent = nullptr;
  plist *rootClass = nullptr;
  std::int64_t currentIndex = 0;
  bool eof = false;
  std::string path;

private:
  int CheckType(const std::string &key, const std::string &type);
  bool TypeOK(const std::string &key);
  static std::string MakeTwo(int n);

  void store(const std::string &key, const std::string &type, std::string value);
  void setWholeNumber(const std::string &key, std::int64_t value);
  void clearError();
  plistDict *firstChildNamed(std::string_view name) const;
  std::vector<std::size_t> childPositions(std::string_view name) const;
  plistDict *addContainer(const std::string &name, bool array);
  plistDict *appendContainer(bool array);
  std::string appendKey();
  void appendScalar(const std::string &type, std::string value);
  void removeChildListedAs(std::string_view name, bool last);
  void removePosition(std::int64_t position);
  bool copyEntry(const std::string &key, plistDict *destination, const std::string &target);
  bool isInside(const plistDict *ancestor) const;
  void writeLines(std::string &out, int level, const char *lineEnd, bool searchMarks) const;

  Table values_;
  Table types_;
  std::vector<std::unique_ptr<plistDict>> children_;
  std::vector<std::string> childrenNames_;
  MarkTable searched_;
  // Folded child name -> positions in children_, rebuilt after removals.
  mutable std::unordered_map<std::string, std::vector<std::size_t>> childIndex_;
  mutable bool childIndexValid_ = true;
};
