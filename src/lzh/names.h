// Entry paths: turning the raw name bytes of a header into a UTF-8 path (with
// the stored encoding detected) and a UTF-8 path into header name fields.
#pragma once

#include "lzh/header.h"

#include <string>
#include <string_view>
#include <vector>

namespace lzh {

enum class NameEncoding { utf8, shiftJis, cp1252, utf16 };

// Guesses how the names of this header are encoded: UTF-16 extended headers,
// then a stored code page, then valid UTF-8, then valid Shift_JIS (common in
// Japanese archives; not for Amiga), else Windows-1252 / Latin-1.
NameEncoding detectEncoding(const MemberHeader &h);

// Decodes one name component to UTF-8. Bytes invalid in the encoding are
// taken as Windows-1252, so the result is always valid UTF-8.
std::string decodeComponent(std::string_view raw, NameEncoding enc);

// Replaces control characters (C0, DEL, C1) with '?', for text that is not
// a name (method tags): it can neither break a line nor send terminal escapes.
std::string replaceControls(std::string_view utf8);

// The one escape of names in listings, messages and extracted file names, so
// that a name can neither break the one-name-per-line listing nor send
// terminal escapes, and can still be named again exactly. A decoded name
// never holds '\', so '\' starts every escape:
//   '\' -> "\\", line feed -> "\n", tab -> "\t", every other byte of a
//   control character (0x00-0x1F, 0x7F, and both bytes of U+0080-U+009F)
//   -> "\xHH" (two lower-case hex digits).
// Everything else, '/' included, is kept as it is.
std::string escapeName(std::string_view utf8);

// The reverse: "\\", "\n", "\t" and "\xHH" (either case) become the byte
// they stand for; any other '\' is kept. A name without '\' is unchanged,
// so an unescaped name and its escaped form give the same result.
std::string unescapeName(std::string_view text);

struct EntryPath {
  std::vector<std::string> parts;  // UTF-8 components as stored ("." and empty dropped)
  bool absolute = false;           // the stored path began with a separator
  bool directory = false;          // -lhd- (not a link), or the Amiga empty-name form
  bool symlink = false;
  std::string linkTarget;  // UTF-8, '/' separators
  NameEncoding encoding = NameEncoding::utf8;

  // The path as listed: parts joined by '/', a leading '/' when absolute, a
  // trailing '/' for directories, escaped with escapeName.
  std::string display() const;

  // The path as stored, nothing escaped: parts joined by '/', with a
  // leading '/' when absolute. Names given to match are unescaped to this.
  std::string joined() const;
};

EntryPath entryPath(const MemberHeader &h);

// Fills h.name and h.directory (raw UTF-8, 0xFF separators) from path
// components; a directory gets an empty name.
void setHeaderPath(MemberHeader &h, const std::vector<std::string> &parts, bool directory);

// The same in Shift_JIS (CP932, as Japanese Windows tools read names), with
// code page 932 recorded (ext 0x46). Returns false, leaving the UTF-8 path
// of setHeaderPath, when a character has no CP932 form.
bool setHeaderPathShiftJis(MemberHeader &h, const std::vector<std::string> &parts, bool directory);

// UTF-8 to CP932; false when a character does not map, or maps to bytes
// that read back as another character (nothing is replaced).
bool encodeShiftJis(std::string_view utf8, std::string &out);

// Splits a '/'-separated UTF-8 path into components, dropping empty and "."
// ones (so "a//b/./c/" gives a, b, c).
std::vector<std::string> splitPath(std::string_view path);

// True when the component is a drive prefix such as "C:".
bool isDrivePrefix(std::string_view part);

// True for a decoded name that is exactly one path component: not empty,
// not "." or "..", and holding no '/', '\' or NUL.
bool isPlainComponent(std::string_view part);

// Where an entry goes below a target folder. A leading separator or drive
// prefix is dropped (stripped says so). An entry with a ".." component, or
// with a component that is not plain (see isPlainComponent), is refused:
// refusal says why and parts is empty. Empty parts without a refusal: the
// entry has no name. Parts are escaped (escapeName), so a file is written
// under the name it is listed as and no file name holds a control character.
struct TargetPath {
  std::vector<std::string> parts;
  bool stripped = false;
  std::string refusal;
};
TargetPath targetPath(const EntryPath &p);

}  // namespace lzh
