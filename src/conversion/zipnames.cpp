/*
 * Turns ZIP entry names into UTF-8. isValidUtf8 checks the bytes by hand, and utf8EntryName keeps
 * a name that passes, or else asks iconv, through the local convert helper, to read it as code
 * page 932 and then as code page 437.
 */
#include "conversion/zipnames.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace orvo::conversion {
namespace {

// Strict conversion: false when any byte is not valid in `from`.
bool convert(const char *from, const std::string &in, std::string &out) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes for each input byte, plus four, leaves room for the longest UTF-8 form of
  // any one- or two-byte character; the string is cut to what was written at the end.
  out.assign(in.size() * 4 + 4, '\0');
  char *src = const_cast<char *>(in.data());
  size_t srcLeft = in.size();
  char *dst = out.data();
  size_t dstLeft = out.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  // The second call, with null input, flushes any pending state. A failure of either call, or
  // bytes left unconverted such as an incomplete last character, makes the whole conversion false.
  const bool ok = r != static_cast<size_t>(-1) && srcLeft == 0 &&
                  iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

}  // namespace

bool isValidUtf8(const std::string &text) {
  const auto *s = reinterpret_cast<const unsigned char *>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    size_t len;
    unsigned int cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    // A lead byte whose sequence runs past the end, such as 0xE3 as the final byte, fails here.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string utf8EntryName(const std::string &raw) {
  if (isValidUtf8(raw)) return raw;
  std::string out;
  // If both conversions fail, the raw bytes come back unchanged.
  if (!convert("CP932", raw, out) && !convert("CP437", raw, out)) return raw;
  // Only converted names have their backslashes turned into '/'; a name that is valid UTF-8 keeps
  // them.
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace orvo::conversion
