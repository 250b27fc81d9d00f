/*
 * Converts property lists between libplist's binary form and the tab-indented XML the line reader
 * reads, and writes converted saves back. A binary list is first checked by StructureCheck, which
 * walks the trailer, offset table and references and counts the expanded tree, before libplist
 * parses it. XmlEmitter then writes the parsed dictionary line by line. The other direction reads
 * the XML into a plistDict and rebuilds a libplist tree through nodeToPlist and scalarToPlist
 * before serialising it. Base64 is done here so data values can cross in both directions.
 */
#include "plist/binaryconvert.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "plist/fileops.h"
#include "plist/linereader.h"
#include "plist/plistdict.h"
#include "plist/plistdocument.h"

namespace fs = std::filesystem;

namespace orvo::plistcore {

// ---- Base64 ---------------------------------------------------------------

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Each full group of 3 bytes becomes 4 characters, so 7 bytes give 2 groups and 1 leftover byte;
// the result length is reserved up front as ceil(n/3)*4.
std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                      (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  // One leftover byte gives two characters and "==", two leftover bytes give three characters and
  // "=", so the output is always a multiple of 4 long.
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (rest == 2) v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Each alphabet character adds 6 bits to `acc`, and a byte is emitted whenever 8 or more are
// pending. "TWE=" gives 18 bits, so 2 bytes, and the last 2 bits are dropped. Only the low bits of
// `acc` are ever read, so its high bits shifting out does no harm.
bool base64Decode(std::string_view text, std::string &bytes) {
  bytes.clear();
  std::uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const char *at = std::find(kAlphabet, kAlphabet + 64, c);
    // Once "=" has been seen, any further alphabet character fails the decode; more "=" and
    // whitespace are still accepted.
    if (at == kAlphabet + 64 || padding) return false;
    acc = (acc << 6) | static_cast<std::uint32_t>(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return true;
}

// ---- Structure check of a binary list -------------------------------------

namespace {

std::uint64_t readBigEndian(const unsigned char *p, unsigned size) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

class StructureCheck {
public:
  explicit StructureCheck(std::string_view bytes)
      : data_(reinterpret_cast<const unsigned char *>(bytes.data())), size_(bytes.size()) {}

  bool run() {
    // A binary list needs at least its 8-byte header ("bplist" plus a version) and its 32-byte
    // trailer.
    if (size_ < 8 + 32) return false;
    if (std::string_view(reinterpret_cast<const char *>(data_), 6) != "bplist") return false;
    // Trailer layout: byte 6 is the offset width, byte 7 the reference width, then 8-byte
    // big-endian values for the object count, the top object and the offset table's position.
    const unsigned char *trailer = data_ + size_ - 32;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    objects_ = readBigEndian(trailer + 8, 8);
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    tableOffset_ = readBigEndian(trailer + 24, 8);
    auto validSize = [](unsigned s) { return s == 1 || s == 2 || s == 4 || s == 8; };
    if (!validSize(offsetSize_) || !validSize(refSize_)) return false;
    if (objects_ == 0 || top >= objects_) return false;
    if (tableOffset_ < 8 || tableOffset_ >= size_ - 32) return false;
    // The offset table must fit between its start and the trailer. For example, 100 bytes with the
    // table at 60 and 1-byte offsets leave room for 8 objects.
    if (objects_ > (size_ - 32 - tableOffset_) / offsetSize_) return false;
    count_.assign(static_cast<std::size_t>(objects_), 0);
    state_.assign(static_cast<std::size_t>(objects_), 0);
    std::uint64_t total = 0;
    return visit(top, 0, total);
  }

private:
  // `state_` is 0 for unseen, 1 while the object's children are being walked, and 2 once it is
  // counted. A reference back to a state-1 object is a cycle. A state-2 object returns its stored
  // count, so a shared 3-node subtree referenced twice adds 6 to the total, as libplist would
  // expand it.
  bool visit(std::uint64_t object, int depth, std::uint64_t &total) {
    if (depth > kBinaryDepthLimit) return false;
    const std::size_t at = static_cast<std::size_t>(object);
    if (state_[at] == 1) return false;  // a cycle
    if (state_[at] == 2) {
      total = count_[at];
      return true;
    }
    state_[at] = 1;
    const std::uint64_t offset = readBigEndian(data_ + tableOffset_ + object * offsetSize_, offsetSize_);
    // An object must start after the header and before the offset table.
    if (offset < 8 || offset >= tableOffset_) return false;
    const unsigned marker = data_[offset];
    const unsigned kind = marker >> 4;
    // Kinds 0x5 and 0x6 are ASCII and UTF-16 strings; 0xA, 0xC and 0xD are array, set and
    // dictionary.
    std::uint64_t mine = 1;
    if (kind == 0x5 || kind == 0x6) {
      // Strings: libplist aborts on a key or string holding NUL (and XML
      // cannot hold one), so such a list is refused.
      std::uint64_t n = 0, p = 0;
      if (!count(offset, marker, n, p)) return false;
      const std::uint64_t unit = kind == 0x6 ? 2 : 1;
      // The string's bytes must end before the offset table, so the NUL scan below never reads
      // into it.
      if (n > (tableOffset_ - p) / unit) return false;
      for (std::uint64_t i = 0; i < n; ++i)
        if (data_[p + i * unit] == 0 && data_[p + i * unit + unit - 1] == 0) return false;
    }
    if (kind == 0xA || kind == 0xC || kind == 0xD) {
      std::uint64_t n = 0, p = 0;
      if (!count(offset, marker, n, p)) return false;
      // A dictionary stores n key references followed by n value references.
      const std::uint64_t refs = kind == 0xD ? 2 * n : n;
      // Bounding n first means a wrapped 2*n is never trusted; the references must also fit before
      // the offset table.
      if (n > tableOffset_ || refs > (tableOffset_ - p) / refSize_) return false;
      for (std::uint64_t r = 0; r < refs; ++r) {
        const std::uint64_t ref = readBigEndian(data_ + p + r * refSize_, refSize_);
        if (ref >= objects_) return false;
        std::uint64_t sub = 0;
        if (!visit(ref, depth + 1, sub)) return false;
        mine += sub;
        if (mine > kBinaryNodeLimit) return false;
      }
    }
    count_[at] = mine;
    state_[at] = 2;
    total = mine;
    return true;
  }

  // The element count of the object at `offset` (low nibble of its marker,
  // or 0xF and an integer object after it) and where its elements start.
  bool count(std::uint64_t offset, unsigned marker, std::uint64_t &n, std::uint64_t &p) const {
    // A low nibble of 0xF means the count follows as an integer object of marker 0x1N and 2^N
    // bytes. For example, marker 0x12 gives a 4-byte count, and N above 3 is refused.
    n = marker & 0xF;
    p = offset + 1;
    if (n != 0xF) return true;
    if (p >= tableOffset_) return false;
    const unsigned intMarker = data_[p];
    if ((intMarker >> 4) != 1 || (intMarker & 0xF) > 3) return false;
    const unsigned width = 1u << (intMarker & 0xF);
    if (p + 1 + width > tableOffset_) return false;
    n = readBigEndian(data_ + p + 1, width);
    p += 1 + width;
    return true;
  }

  const unsigned char *data_;
  std::size_t size_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t objects_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::vector<std::uint64_t> count_;
  std::vector<unsigned char> state_;
};

struct PlistFree {
  void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

}  // namespace

bool binaryStructureIsSafe(std::string_view bytes) { return StructureCheck(bytes).run(); }

// ---- Binary -> XML --------------------------------------------------------

namespace {

class XmlEmitter {
public:
  explicit XmlEmitter(std::string &out) : out_(out) {}

  // Writes the children of a dictionary or array at `level`. Keys and empty nodes are skipped, and
  // a failure deep down still lets the rest be written but makes the result false. The bound is
  // the binary depth limit plus 2 because the root's entries start at level 1.
  bool entries(plist_t container, int level) {
    if (level > kBinaryDepthLimit + 2) return false;
    if (plist_get_node_type(container) == PLIST_DICT) {
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(container, &it);
      bool ok = true;
      for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        // The iterator signals the end with a null value, and the key from that last call still
        // has to be freed.
        plist_dict_next_item(container, it, &key, &value);
        if (!value) {
          std::free(key);
          break;
        }
        if (isWritable(value)) {
          line(level, "<key>" + std::string(key ? key : "") + "</key>");
          ok = this->value(value, level) && ok;
        }
        std::free(key);
      }
      std::free(it);
      return ok;
    }
    bool ok = true;
    const std::uint32_t n = plist_array_get_size(container);
    for (std::uint32_t i = 0; i < n; ++i) {
      plist_t item = plist_array_get_item(container, i);
      if (isWritable(item)) ok = value(item, level) && ok;
    }
    return ok;
  }

private:
  static bool isWritable(plist_t node) {
    const plist_type t = plist_get_node_type(node);
    return t != PLIST_KEY && t != PLIST_NONE;
  }

  void line(int level, const std::string &text) {
    out_.append(static_cast<std::size_t>(level), '\t');
    out_ += text;
    out_ += '\n';
  }

  bool value(plist_t node, int level) {
    switch (plist_get_node_type(node)) {
      case PLIST_DICT:
      case PLIST_ARRAY: {
        const bool dict = plist_get_node_type(node) == PLIST_DICT;
        const std::string tag = dict ? "dict" : "array";
        const std::uint32_t n = dict ? plist_dict_get_size(node) : plist_array_get_size(node);
        // An empty container is written as one self-closing tag, such as "<dict/>".
        if (n == 0) {
          line(level, "<" + tag + "/>");
          return true;
        }
        line(level, "<" + tag + ">");
        const bool ok = entries(node, level + 1);
        line(level, "</" + tag + ">");
        return ok;
      }
      case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        line(level, b ? "<true/>" : "<false/>");
        return true;
      }
      case PLIST_UINT: {
        // libplist holds every integer as 64 bits; negative ones come back
        // in two's complement.
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Printed as signed, so a stored 0xFFFFFFFFFFFFFFFF becomes "-1".
        line(level, "<integer>" + std::to_string(static_cast<std::int64_t>(v)) + "</integer>");
        return true;
      }
      case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        line(level, "<real>" + formatDefaultDouble(d) + "</real>");
        return true;
      }
      case PLIST_STRING: {
        char *s = nullptr;
        plist_get_string_val(node, &s);
        line(level, "<string>" + plistDict::BracketsToCode(s ? s : "") + "</string>");
        std::free(s);
        return true;
      }
      case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Only whole seconds are kept; the microseconds are dropped.
        line(level, "<date>" + formatDate(dateFromSecondsSince2001(sec)) + "</date>");
        return true;
      }
      case PLIST_DATA: {
        char *bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        line(level, "<data>");
        // The Base64 text sits alone on a line between the tags, indented like them.
        line(level, base64Encode(std::string_view(bytes ? bytes : "", bytes ? length : 0)));
        line(level, "</data>");
        std::free(bytes);
        return true;
      }
      case PLIST_UID: {
        // As the system converter shows a keyed archiver's reference.
        std::uint64_t v = 0;
        plist_get_uid_val(node, &v);
        line(level, "<dict>");
        line(level + 1, "<key>CF$UID</key>");
        line(level + 1, "<integer>" + std::to_string(v) + "</integer>");
        line(level, "</dict>");
        return true;
      }
      default: return true;
    }
  }

  std::string &out_;
};

}  // namespace

bool binaryToXml(std::string_view bytes, std::string &xml) {
  // plist_from_bin takes a 32-bit length.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  // The structure check runs before libplist expands anything, so cycles and oversized shared
  // trees never reach it.
  if (!binaryStructureIsSafe(bytes)) return false;
  plist_t parsed = nullptr;
  plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &parsed);
  PlistPtr tree(parsed);
  if (!parsed || plist_get_node_type(parsed) != PLIST_DICT) return false;
  xml.clear();
  for (const auto &h : plist::StandardHeaders()) xml += h + "\n";
  XmlEmitter emitter(xml);
  // Entries start at level 1, inside the root dictionary, which is closed here together with the
  // plist element.
  if (!emitter.entries(parsed, 1)) return false;
  xml += "</dict>\n</plist>\n";
  return true;
}

// ---- XML -> binary --------------------------------------------------------

namespace {

plist_t scalarToPlist(const std::string &type, const std::string &value) {
  if (type == "boolean") return plist_new_bool(value == "true" ? 1 : 0);
  // Whole numbers go through a uint64 cast, so -1 is stored as 0xFFFFFFFFFFFFFFFF, which the
  // emitter prints back as -1.
  if (type == "integer") return plist_new_uint(static_cast<std::uint64_t>(parseWhole(value)));
  if (type == "real") return plist_new_real(parseNumber(value));
  if (type == "date") {
    if (auto d = parseDate(value)) {
      // libplist 2.2 keeps seconds in 32 bits: years 1933 to 2069.
      std::int64_t s = secondsSince2001(*d);
      // For example, a date beyond the 32-bit range is stored as the largest value it can hold
      // rather than wrapping.
      s = std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
      return plist_new_date(static_cast<std::int32_t>(s), 0);
    }
    return plist_new_string(value.c_str());  // an unreadable date keeps its text
  }
  if (type == "data") {
    std::string bytes;
    // base64Decode fails only on characters outside the alphabet, whitespace and "=", so such text
    // is stored as raw bytes.
    if (!base64Decode(value, bytes)) bytes = value;  // not base64: the text itself
    return plist_new_data(bytes.data(), bytes.size());
  }
  // "string" and type names the store does not know: their text.
  return plist_new_string(value.c_str());
}

// Builds a libplist tree from the keys and types the store holds, in its order. A container type
// takes its child by the same key, or becomes empty when there is none. Below the depth bound the
// container is returned empty.
plist_t nodeToPlist(const plistDict &node, int depth) {
  plist_t out = node.isArray ? plist_new_array() : plist_new_dict();
  if (depth > plistLineReader::kDefaultDepthLimit + 2) return out;
  for (const auto &entry : node.types().entries()) {
    plist_t item = nullptr;
    if (entry.value == "dict" || entry.value == "array") {
      const plistDict *c = node.findChild(entry.key);
      if (c) {
        item = nodeToPlist(*c, depth + 1);
      } else {
        item = entry.value == "dict" ? plist_new_dict() : plist_new_array();
      }
    } else {
      const std::string *v = node.values().find(entry.key);
      item = scalarToPlist(entry.value, v ? *v : std::string());
    }
    if (node.isArray) {
      plist_array_append_item(out, item);
    } else {
      plist_dict_set_item(out, entry.key.c_str(), item);
    }
  }
  return out;
}

}  // namespace

bool xmlFileToBinary(const fs::path &file, std::string &binary) {
  plistLineReader in(file);
  if (!in.ok()) return false;
  bool found = false;
  // Lines before the first "<dict>" line (the header) are skipped; the root dictionary is read
  // from there.
  while (!in.eof()) {
    if (in.readLine() == "<dict>") {
      found = true;
      break;
    }
  }
  if (!found || in.aborted()) return false;
  plistDict root;
  root.Load(&in, "root", false, nullptr, nullptr, true);
  if (in.aborted()) return false;
  // PlistPtr frees the whole tree once the bytes are copied out; the serialised buffer has its own
  // free call.
  PlistPtr tree(nodeToPlist(root, 0));
  char *bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(static_cast<plist_t>(tree.get()), &bytes, &length);
  if (!bytes) return false;
  binary.assign(bytes, length);
  plist_to_bin_free(bytes);
  return true;
}

}  // namespace orvo::plistcore

// ---- Back to binary on save -----------------------------------------------

void plist::convertBack(bool hide) {
  std::error_code ec;
  std::string binary;
  // Nothing at savePath, or nothing the converter can take: the original
  // stays as it is rather than being deleted with nothing in its place.
  if (!fs::exists(savePath, ec) || !orvo::plistcore::xmlFileToBinary(savePath, binary)) {
    reportFailure("Could not convert to binary");
    return;
  }
  std::string message;
  if (!orvo::plistcore::atomicWrite(savePath, binary, message) || !orvo::plistcore::atomicWrite(org, binary, message)) {
    reportFailure(message);
    return;
  }
  // Hiding adds org to its folder's ".hidden" list unless the name already starts with a dot.
  if (hide) orvo::plistcore::hideFile(org);
}
