// Assembling an entry's path from the name fields of its header, and the
// reverse for writing. Separators on reading: '\', '/' and 0xFF (0xFFFF in
// UTF-16 names); a Shift_JIS trail byte 0x5C is never taken for a '\'.
#include "lzh/names.h"

namespace lzh {

bool isShiftJisLead(unsigned char c);
std::string utf16ToUtf8(const std::u16string &s);

namespace {

// kDirectorySeparator counts as a separator alongside both slashes.
bool isSep(unsigned char c) { return c == '\\' || c == '/' || c == kDirectorySeparator; }

// Splits raw bytes at separators, honouring Shift_JIS double-byte characters.
void splitRaw(std::string_view raw, NameEncoding enc, std::vector<std::string> &out) {
  std::string cur;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    // A lead byte takes its trail byte with it, so a trail byte equal to '\' never splits; a lead
    // byte in the last position falls through to the ordinary test.
    if (enc == NameEncoding::shiftJis && isShiftJisLead(c) && i + 1 < raw.size()) {
      cur.push_back(raw[i]);
      cur.push_back(raw[++i]);
      continue;
    }
    if (isSep(c)) {
      out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(raw[i]);
    }
  }
  // The last component is always pushed, so leading, doubled or trailing separators give empty
  // components, e.g. "a\b\" gives "a", "b", "".
  out.push_back(std::move(cur));
}

void splitUtf16(const std::u16string &s, std::vector<std::string> &out) {
  std::u16string cur;
  for (char16_t c : s) {
    // UTF-16 names need no double-byte care: 0xFFFF and both slashes split wherever they occur.
    if (c == 0xFFFF || c == u'\\' || c == u'/') {
      out.push_back(utf16ToUtf8(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(utf16ToUtf8(cur));
}

// Without a NUL, find returns npos and the whole string is kept.
std::string cutAtNul(const std::string &s) { return s.substr(0, s.find('\0')); }

// Appends a decoded component split again at '/' and '\': a decoder may
// join a separator byte to the character before it (a Shift_JIS lead byte
// followed by '/'), or give a separator back when it falls back byte by
// byte, and no component may hide a separator from the checks that follow.
void appendDecoded(std::string decoded, std::vector<std::string> &out) {
  std::size_t start = 0;
  for (;;) {
    std::size_t sep = decoded.find_first_of("/\\", start);
    if (sep == std::string::npos) break;
    out.push_back(decoded.substr(start, sep - start));
    start = sep + 1;
  }
  // With no separator the decoded text goes in unchanged; a trailing separator yields an empty
  // last component, dropped later with the others.
  if (start == 0) out.push_back(std::move(decoded));
  else out.push_back(decoded.substr(start));
}

}  // namespace

std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop runs while start <= size so the text after the last '/' is visited; empty and "."
  // parts are dropped but ".." is kept, e.g. "/a//./b/" gives "a", "b".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view p = path.substr(start, end - start);
    if (!p.empty() && p != ".") parts.emplace_back(p);
    start = end + 1;
  }
  return parts;
}

bool isDrivePrefix(std::string_view part) {
  return part.size() == 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

bool isPlainComponent(std::string_view part) {
  // The view is built with length 3 so the NUL is part of the searched set.
  return !part.empty() && part != "." && part != ".." &&
         part.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

TargetPath targetPath(const EntryPath &p) {
  TargetPath t;
  t.stripped = p.absolute;
  for (std::size_t i = 0; i < p.parts.size(); ++i) {
    const std::string &part = p.parts[i];
    // Only a first-component drive prefix is dropped; a later "C:" is judged like any other
    // component.
    if (i == 0 && isDrivePrefix(part)) {
      t.stripped = true;
      continue;
    }
    if (part == "..") t.refusal = "path contains \"..\"";
    else if (!isPlainComponent(part)) t.refusal = "path component holds a separator or NUL";
    // On the first refused component the parts are cleared, so a caller never gets a partial path.
    if (!t.refusal.empty()) {
      t.parts.clear();
      return t;
    }
    t.parts.push_back(escapeName(part));
  }
  return t;
}

EntryPath entryPath(const MemberHeader &h) {
  EntryPath p;
  p.encoding = detectEncoding(h);
  std::vector<std::string> raw;  // decoded components, empty ones included
  if (p.encoding == NameEncoding::utf16) {
    // UTF-16 for one field only: the other keeps its byte encoding.
    MemberHeader bytesOnly = h;
    bytesOnly.utf16Name.reset();
    bytesOnly.utf16Directory.reset();
    NameEncoding byteEnc = detectEncoding(bytesOnly);
    auto bytePart = [&](const std::string &field) {
      std::vector<std::string> parts;
      splitRaw(cutAtNul(field), byteEnc, parts);
      for (std::string &s : parts) appendDecoded(decodeComponent(s, byteEnc), raw);
    };
    if (h.utf16Directory) splitUtf16(*h.utf16Directory, raw);
    else if (!h.directory.empty()) bytePart(h.directory);
    if (h.utf16Name) splitUtf16(*h.utf16Name, raw);
    else bytePart(h.name);
  } else {
    std::vector<std::string> bytes;
    std::string name = cutAtNul(h.name);
    if (!h.directory.empty()) splitRaw(cutAtNul(h.directory), p.encoding, bytes);
    splitRaw(name, p.encoding, bytes);
    for (const std::string &b : bytes) appendDecoded(decodeComponent(b, p.encoding), raw);
  }
  // Absolute only when the path began with a separator: a lone empty component, as from an empty
  // name, is not, e.g. raw "", "a", "b" gives absolute "/a/b".
  p.absolute = !raw.empty() && raw.front().empty() && raw.size() > 1;
  for (std::string &s : raw)
    if (!s.empty() && s != ".") p.parts.push_back(std::move(s));

  if (h.isSymlink()) {
    std::string full;
    for (std::size_t i = 0; i < p.parts.size(); ++i) full += (i ? "/" : "") + p.parts[i];
    // Text after the first '|' is the link target; without a '|' the entry goes on as an ordinary
    // path.
    std::size_t bar = full.find('|');
    if (bar != std::string::npos) {
      p.symlink = true;
      p.linkTarget = full.substr(bar + 1);
      p.parts = splitPath(full.substr(0, bar));
      return p;
    }
  }
  p.directory = (h.isDirectoryMethod() && !h.isSymlink()) ||
                (h.name.empty() && !h.directory.empty() && h.originalSize == 0 && h.packedSize == 0);
  return p;
}

std::string EntryPath::joined() const {
  std::string s = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? "/" : "") + parts[i];
  return s;
}

std::string EntryPath::display() const {
  std::string s = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? "/" : "") + parts[i];
  // Unlike joined, a directory gets a trailing '/' and the whole text is escaped.
  if (directory && !parts.empty()) s += '/';
  return escapeName(s);
}

void setHeaderPath(MemberHeader &h, const std::vector<std::string> &parts, bool directory) {
  h.name.clear();
  h.directory.clear();
  // A directory puts every part into the directory field; a file puts all but the last, e.g.
  // {"a","b","c"} gives directory "a", sep, "b", sep and name "c".
  std::size_t dirCount = directory ? parts.size() : (parts.empty() ? 0 : parts.size() - 1);
  for (std::size_t i = 0; i < dirCount; ++i) {
    h.directory += parts[i];
    h.directory.push_back(static_cast<char>(kDirectorySeparator));
  }
  if (!directory && !parts.empty()) h.name = parts.back();
}

bool setHeaderPathShiftJis(MemberHeader &h, const std::vector<std::string> &parts, bool directory) {
  std::vector<std::string> encoded(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!encodeShiftJis(parts[i], encoded[i])) {
      // All or nothing: if any part fails to encode, the unencoded parts are written, codePage is
      // left as it was and false is returned.
      setHeaderPath(h, parts, directory);
      return false;
    }
  setHeaderPath(h, encoded, directory);
  h.codePage = kCodePageShiftJis;
  return true;
}

}  // namespace lzh
