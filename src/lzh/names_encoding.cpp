// Name encoding detection and decoding to UTF-8. Shift_JIS goes through the
// C library's iconv (CP932, the Windows form used by Japanese LHA tools).
#include "lzh/names.h"

#include <iconv.h>

#include <cerrno>

namespace lzh {

namespace {

// Accepts only well-formed UTF-8: lead bytes 0xC0, 0xC1 and 0xF5 and up fail at once, and after
// decoding, overlong 3- and 4-byte forms, code points past U+10FFFF and surrogates fail; for
// example E0 80 80 decodes to 0 and is refused.
bool validUtf8(std::string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else return false;
    // A sequence cut off by the end of the string fails rather than reading past it.
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    // ED A0 80 passes the trail-byte test but decodes to U+D800, a surrogate, so it is refused
    // here.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

bool sjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool sjisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Checks only the byte structure (every lead byte followed by a trail byte), not whether a pair
// maps to a character; iconv in decodeShiftJis catches that and falls back.
bool validShiftJis(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xFF) continue;  // directory separator, never part of Shift_JIS
    if (sjisLead(c)) {
      // A lead byte at the very end, or one followed by a byte outside 0x40..0xFC or equal to
      // 0x7F, makes the whole string fail.
      if (i + 1 >= s.size() || !sjisTrail(static_cast<unsigned char>(s[i + 1]))) return false;
      ++i;
    } else if (c == 0x80 || c == 0xA0 || c > 0xFC) {
      return false;
    }
  }
  return true;
}

// Writes the shortest UTF-8 form without range checks; callers pass a byte, a table entry or a
// decoded UTF-16 value. For example, U+20AC gives E2 82 AC.
void appendUtf8(std::string &out, std::uint32_t cp) {
  if (cp < 0x80) out.push_back(static_cast<char>(cp));
  else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Windows-1252 for 0x80-0x9F; everything else as Latin-1.
constexpr std::uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps every byte to exactly one code point, so it cannot fail and always yields valid UTF-8: 0x80
// becomes U+20AC, and 0xE9 becomes C3 A9.
std::string decodeCp1252(std::string_view s) {
  std::string out;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    appendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
  }
  return out;
}

// One converter per thread: opening one per name would dominate the listing
// of a large archive.
struct SjisConverter {
  // iconv_open returns (iconv_t)-1 when CP932 is unavailable; each user checks for that value
  // before converting.
  iconv_t cd = iconv_open("UTF-8", "CP932");
  ~SjisConverter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

struct SjisEncoder {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  ~SjisEncoder() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Decodes the whole component or none of it: a conversion error, or output that is not valid
// UTF-8, sends the original bytes through decodeCp1252 instead.
std::string decodeShiftJis(std::string_view s) {
  thread_local SjisConverter conv;
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return decodeCp1252(s);
  // Resets the thread's converter, so state left by an earlier failed name cannot affect this one.
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  // Three output bytes per input byte is enough, since no CP932 character of one or two bytes
  // needs more than three UTF-8 bytes; iconv needs non-const pointers, hence the copy.
  std::string in(s), out(s.size() * 3 + 4, '\0');
  char *ip = in.data(), *op = out.data();
  std::size_t il = in.size(), ol = out.size();
  if (iconv(conv.cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return decodeCp1252(s);
  // ol counts the room left, so the bytes written are size minus ol.
  out.resize(out.size() - ol);
  return validUtf8(out) ? out : decodeCp1252(s);
}

}  // namespace

// Refuses invalid UTF-8 before converting; each UTF-8 character of one to four bytes becomes at
// most two CP932 bytes, so twice the input length is enough.
bool encodeShiftJis(std::string_view utf8, std::string &out) {
  thread_local SjisEncoder conv;
  if (conv.cd == reinterpret_cast<iconv_t>(-1) || !validUtf8(utf8)) return false;
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(utf8);
  out.assign(in.size() * 2 + 4, '\0');
  char *ip = in.data(), *op = out.data();
  std::size_t il = in.size(), ol = out.size();
  // The second call, with no input, flushes any pending output; on failure out holds partial
  // bytes, which the false return tells the caller to ignore.
  if (iconv(conv.cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) ||
      iconv(conv.cd, nullptr, nullptr, &op, &ol) == static_cast<std::size_t>(-1))
    return false;
  out.resize(out.size() - ol);
  // Only a form that reads back as the same name: CP932 maps some
  // characters one way only ("\u301C" is read back as "\uFF5E"), and
  // "\u00A5" becomes the byte 0x5C, which readers take for '\'.
  return decodeShiftJis(out) == utf8;
}

// The first rule that applies decides: UTF-16 extended names, a known code page, pure ASCII, valid
// UTF-8, then Shift_JIS, with Windows-1252 as the last resort.
NameEncoding detectEncoding(const MemberHeader &h) {
  if (h.utf16Name || h.utf16Directory) return NameEncoding::utf16;
  if (h.codePage) {
    switch (*h.codePage) {
      case kCodePageShiftJis: return NameEncoding::shiftJis;
      case 65001: return NameEncoding::utf8;
      case 1252:
      case 28591: return NameEncoding::cp1252;
      default: break;
    }
  }
  auto isAscii = [](const std::string &f) {
    for (char c : f)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  };
  if (isAscii(h.name) && isAscii(h.directory)) return NameEncoding::utf8;  // the common case, no copies
  // Separator bytes are dropped before the UTF-8 test, since they would make any path with a
  // directory invalid UTF-8; validShiftJis skips them itself and gets the full bytes.
  std::string all = h.directory + h.name;
  std::string noSep;
  for (char c : all)
    if (static_cast<unsigned char>(c) != kDirectorySeparator) noSep.push_back(c);
  if (validUtf8(noSep)) return NameEncoding::utf8;
  // Headers whose OS id is 'A' never guess Shift_JIS and fall to Windows-1252.
  if (h.osId != std::optional<std::uint8_t>('A') && validShiftJis(all)) return NameEncoding::shiftJis;
  return NameEncoding::cp1252;
}

std::string decodeComponent(std::string_view raw, NameEncoding enc) {
  switch (enc) {
    case NameEncoding::utf8:
    case NameEncoding::utf16:  // already converted by the caller
      // Each component is checked again, so a component that is not valid UTF-8 under a UTF-8 code
      // page still decodes, as Windows-1252.
      return validUtf8(raw) ? std::string(raw) : decodeCp1252(raw);
    case NameEncoding::shiftJis: return decodeShiftJis(raw);
    case NameEncoding::cp1252: return decodeCp1252(raw);
  }
  // Reached only for a value outside the four enumerators.
  return std::string(raw);
}

// A C1 control is C2 followed by 80..9F in UTF-8; both bytes become a single '?'.
std::string replaceControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      out.push_back('?');
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out.push_back('?');  // U+0080..U+009F
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Every output is reversed by unescapeName: "a\nb" gives a, backslash, n, b, and U+0085 (C2 85)
// gives \xc2\x85, both bytes escaped, so the name still unescapes to the same UTF-8.
std::string escapeName(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  auto hex = [&](unsigned char c) {
    out += "\\x";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      hex(c);
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      hex(c);  // U+0080..U+009F
      hex(static_cast<unsigned char>(s[++i]));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string unescapeName(std::string_view s) {
  auto hexValue = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A backslash at the end of the text has no escape letter after it and is kept.
    if (c != '\\' || i + 1 >= s.size()) {
      out.push_back(c);
      continue;
    }
    char e = s[i + 1];
    if (e == '\\') {
      out.push_back('\\');
      ++i;
    } else if (e == 'n') {
      out.push_back('\n');
      ++i;
    } else if (e == 't') {
      out.push_back('\t');
      ++i;
    } else if (e == 'x' && i + 3 < s.size() && hexValue(s[i + 2]) >= 0 && hexValue(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hexValue(s[i + 2]) << 4 | hexValue(s[i + 3])));
      i += 3;
    } else {
      // Only the backslash is copied here; the next character is handled by the next iteration as
      // ordinary text.
      out.push_back(c);
    }
  }
  return out;
}

// Internal helpers shared with names_path.cpp.
bool isShiftJisLead(unsigned char c) { return sjisLead(c); }

// A valid surrogate pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = U+1F600, while an unpaired surrogate becomes U+FFFD, so the output is always valid
// UTF-8.
std::string utf16ToUtf8(const std::u16string &s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace lzh
