// The line-oriented reader of XML property lists: each node reads its own
// lines up to its closing tag, one element or tag pair per line.
#include "plist/linereader.h"
#include "plist/plistdict.h"
#include "plist/plistdocument.h"

namespace {

// Builds the result only once a match is found. Each piece before a match is copied, then `to`,
// and scanning resumes after the match, so a replacement is never searched again. For example,
// "a><b" with "><" → ">\r<" gives "a>\r<b".
void replaceAll(std::string &text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(from, start);
    if (at == std::string::npos) break;
    if (out.empty()) out.reserve(text.size());
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  // `start` only moves past 0 when `from` occurred, so text with no match is left untouched and is
  // not rebuilt.
  if (start == 0) return;
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Splits a line into fields: an opening tag, a tag pair with its text, a
// closing tag or plain text each become one field.
std::vector<std::string> splitFields(std::string line) {
  // Cuts between adjacent tags, then joins an opening tag straight back to its closing tag. This
  // way "<string></string>" stays one field, while "<key>A</key><string>x</string>" becomes the
  // two fields "<key>A</key>" and "<string>x</string>".
  replaceAll(line, "><", ">\r<");
  replaceAll(line, ">\r</", "></");
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = line.find('\r', start);
    if (at == std::string::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

// Drops leading control bytes such as tab indentation and stray line ends. The unsigned cast keeps
// UTF-8 bytes (128 and up), which would otherwise compare as negative.
std::string plistDict::LStripNonPrintingChars(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 32) ++i;
  return std::string(text.substr(i));
}

// Only "&lt;" and "&gt;" are decoded here; every other entity is kept as written.
std::string plistDict::CodeToBrackets(std::string_view text) {
  std::string out(text);
  replaceAll(out, "&lt;", "<");
  replaceAll(out, "&gt;", ">");
  return out;
}

// Resets the node's own tables and identity fields. With `readNow` false or no stream it stops
// there, which is how an empty root or an empty "<dict/>" child is set up. Otherwise it consumes
// lines until its closing tag, recursing into a fresh child for each nested container.
void plistDict::Load(plistLineReader *stream, const std::string &nodeName, bool array, plistDict *parentNode,
                     plist *document, bool readNow) {
  values_.clear();
  types_.clear();
  name = nodeName;
  parent = parentNode;
  rootClass = document;
  isArray = array;
  indexOf = -1;
  const std::string closingTag = array ? "</array>" : "</dict>";
  if (!readNow || !stream) return;
  // This node calls `leaveNode` after its loop only when `enterNode` succeeded, so the depth count
  // stays paired.
  if (!stream->enterNode()) return;  // nested past the limit: the stream aborts

  std::string lastField;
  std::string currentKey;
  std::string tagName;
  std::string valueType;
  std::string text;
  bool continued = false;
  bool emptyElement = false;

  // `lastField` carries the last field of the previous line, so the node ends on the line holding
  // its closing tag.
  while (!stream->eof() && lastField != closingTag && lastField != "<dict/>") {
    // `indexOf` starts at -1, so the first array member gets key "0". Each new line advances the
    // position, except one that continues a multi-line value.
    if (isArray && !continued) {
      ++indexOf;
      currentKey = std::to_string(indexOf);
    }
    const std::string line = LStripNonPrintingChars(stream->readLine());
    for (std::string &field : splitFields(line)) {
      lastField = field;
      if (startsWith(field, "<key>")) {
        currentKey = field.substr(5);
        if (currentKey.size() >= 6 && currentKey.compare(currentKey.size() - 6, 6, "</key>") == 0)
          currentKey.resize(currentKey.size() - 6);
        lastField = currentKey;
        continue;
      }
      if (field == closingTag) continue;  // ends the node through the loop test
      // Inside a multi-line value, text gathers until the closing tag is found. Lines are joined
      // with '\r', except for data, whose base64 lines run together.
      if (continued && field != "</" + tagName + ">") {
        const std::string closing = "</" + tagName + ">";
        std::size_t at = field.find(closing);
        if (at != std::string::npos) {
          field.resize(at);
          continued = false;
        }
        text += CodeToBrackets(field);
        if (tagName != "data" && continued) text += '\r';
        if (!continued) values_.set(currentKey, CodeToBrackets(text));
        lastField = field;
        continue;
      }
      const std::size_t close = field.find('>');
      if (close == std::string::npos) continue;  // text outside tags
      // Takes the text between '<' and the first '>'. For example, "<integer>5</integer>" gives
      // "integer" and "<true/>" gives "true/".
      tagName = field.substr(0, close);
      if (!tagName.empty() && tagName.front() == '<') tagName.erase(0, 1);

      if (tagName == "false/" || tagName == "true/") {
        if (!stream->countEntry()) break;
        const std::string value = tagName == "true/" ? "true" : "false";
        types_.set(currentKey, "boolean");
        values_.set(currentKey, value);
        valueType = "boolean";
        continue;
      }
      // A closing tag alone on its line ends a multi-line value. For example, the lines
      // "<string>a", "b", "</string>" store "a\rb\r".
      if (tagName == "/" + valueType || tagName == "/key") {
        values_.set(currentKey, CodeToBrackets(text));
        continued = false;
        text.clear();
        continue;
      }

      // An opening tag: its name is the entry's type name.
      if (!stream->countEntry()) break;
      valueType = tagName;
      // A trailing '/' marks an empty element: "<dict/>" is recorded as type "dict" and reads no
      // lines.
      emptyElement = !valueType.empty() && valueType.back() == '/';
      if (emptyElement) valueType.pop_back();
      types_.set(currentKey, valueType);
      if (valueType != "dict" && valueType != "array") {
        lastField = field.substr(close + 1);
        const std::string closing = "</" + valueType;
        std::size_t at = lastField.find(closing);
        if (emptyElement) {
          // <string/> and the like: an empty value, complete on its line.
          text.clear();
          values_.set(currentKey, text);
        } else if (at != std::string::npos) {
          text = lastField.substr(0, at);
          values_.set(currentKey, CodeToBrackets(text));
        } else {
          continued = true;
          if (contains(lastField, ">")) {
            text.clear();
          } else {
            text = CodeToBrackets(lastField);
            if (valueType != "data") text += '\r';
          }
        }
        continue;
      }

      auto node = std::make_unique<plistDict>();
      plistDict *raw = node.get();
      // The index entry is written before the push, so it holds the child's new position in
      // `children_`.
      if (childIndexValid_) childIndex_[orvo::plistcore::foldKey(currentKey)].push_back(children_.size());
      children_.push_back(std::move(node));
      childrenNames_.push_back(currentKey);
      raw->Load(stream, currentKey, valueType == "array", this, document, !emptyElement);
      // The child's "<dict/>" is still in `lastField` here. Clearing it stops the loop test from
      // ending this node too.
      if (emptyElement && valueType == "dict") lastField.clear();
      if (stream->aborted()) break;
    }
    // An abort leaves both loops, so `leaveNode` still runs before returning.
    if (stream->aborted()) break;
  }
  stream->leaveNode();

  // For example, members read at keys "0" and "2" become "0" and "1". Container children are
  // matched by folded old key and take their entry's new name.
  if (isArray) {
    // A line at the array's level that held no member (a blank line, say)
    // still advanced the position; renumber so the keys run 0, 1, ... again
    // and a later append cannot land on an existing member.
    bool gapless = true;
    for (std::size_t i = 0; i < types_.size(); ++i) {
      if (types_.keyAt(i) != std::to_string(i)) {
        gapless = false;
        break;
      }
    }
    if (!gapless) {
      Table newTypes, newValues;
      std::unordered_map<std::string, std::string> renamed;
      for (std::size_t i = 0; i < types_.size(); ++i) {
        const std::string &oldKey = types_.keyAt(i);
        std::string newKey = std::to_string(i);
        newTypes.set(newKey, types_.valueAt(i));
        if (const std::string *v = values_.find(oldKey)) newValues.set(newKey, *v);
        renamed.emplace(orvo::plistcore::foldKey(oldKey), newKey);
      }
      for (std::size_t i = 0; i < childrenNames_.size(); ++i) {
        auto it = renamed.find(orvo::plistcore::foldKey(childrenNames_[i]));
        if (it != renamed.end()) {
          childrenNames_[i] = it->second;
          children_[i]->name = it->second;
        }
      }
      types_ = std::move(newTypes);
      values_ = std::move(newValues);
      childIndexValid_ = false;
    }
  }
}
