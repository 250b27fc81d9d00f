// Member headers of an LHA archive: reading levels 0 to 3 and writing levels
// 0, 1 and 2. A header is kept as the fields it carries (raw name bytes
// included); turning names into paths is the job of names.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lzh {

// Random access to the archive bytes. readAt returns how many bytes it
// stored, fewer than n only at the end of the data.
class RandomReader {
public:
  virtual ~RandomReader() = default;
  virtual std::size_t readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) = 0;
  virtual std::uint64_t size() const = 0;
};

// Reader over bytes in memory (tests, fuzzing, small archives).
class MemoryReader : public RandomReader {
public:
  MemoryReader(const std::uint8_t *data, std::size_t n) : data_(data), size_(n) {}
  std::size_t readAt(std::uint64_t offset, std::uint8_t *buf, std::size_t n) override;
  std::uint64_t size() const override { return size_; }

private:
  const std::uint8_t *data_;
  std::size_t size_;
};

constexpr std::uint8_t kOsUnix = 'U';
constexpr std::uint8_t kOsMac = 'm';                // Macintosh: files are stored as MacBinary
constexpr std::uint8_t kDirectorySeparator = 0xFF;  // in ext 0x02
constexpr std::uint32_t kCodePageShiftJis = 932;    // ext 0x46: names in CP932
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixRegular = 0100000;
constexpr std::uint32_t kUnixDirectory = 0040000;
constexpr std::uint32_t kUnixSymlink = 0120000;

struct MemberHeader {
  int level = 2;
  std::string method = "-lh5-";  // the 5-byte tag as stored
  std::uint64_t packedSize = 0;  // compressed data only, never extended headers
  std::uint64_t originalSize = 0;
  std::uint16_t crc = 0;          // CRC-16 of the original data
  std::int64_t mtime = 0;         // UNIX seconds, UTC
  std::uint8_t attribute = 0x20;  // MS-DOS attribute (level-0 byte 19 or ext 0x40)
  std::optional<std::uint8_t> osId;
  std::optional<std::uint16_t> unixMode;  // st_mode with type bits
  std::optional<std::uint16_t> uid;
  std::optional<std::uint16_t> gid;

  // Raw name bytes. Level 0: the whole stored path; levels 1-3: the file name
  // (base header or ext 0x01). directory is ext 0x02 (0xFF separators).
  std::string name;
  std::string directory;
  std::optional<std::u16string> utf16Name;       // ext 0x44
  std::optional<std::u16string> utf16Directory;  // ext 0x45
  std::optional<std::uint32_t> codePage;         // ext 0x46
  std::string comment;                           // ext 0x3F / 0x71

  bool hasHeaderCrc = false;  // read: an ext 0x00 was present (and matched)
  bool size64 = false;        // ext 0x42 present (read) or wanted (write)

  bool isDirectoryMethod() const { return method == "-lhd-"; }
  bool isSymlink() const { return isDirectoryMethod() && unixMode && (*unixMode & kUnixTypeMask) == kUnixSymlink; }
};

enum class HeaderStatus {
  ok,
  end,        // an end marker (0x00) or the end of the data at this offset
  corrupt,    // bytes that claim to be a header but fail validation
  truncated,  // the header or its data runs past the end of the archive
};

struct HeaderRead {
  HeaderStatus status = HeaderStatus::corrupt;
  std::string error;  // why, for corrupt and truncated
  MemberHeader header;
  std::uint64_t dataOffset = 0;  // absolute offset of the member's data
};

// Reads and validates the member header that starts at offset.
HeaderRead readHeader(RandomReader &in, std::uint64_t offset);

// True for the five bytes of a method tag, "-" + 3 letters or digits + "-".
bool isMethodTag(const std::uint8_t *p);

// True when the bytes at buf look like the start of a header (method tag at
// offset 2 and a level byte 0-3); a cheap test before full validation.
bool looksLikeHeader(const std::uint8_t *buf, std::size_t n);

// Serialises a header for writing (levels 0, 1 and 2). Fields used: level,
// method, sizes, crc, mtime, attribute, unixMode, uid, gid, name and
// directory (raw bytes; directory 0xFF-separated, ending in 0xFF), codePage
// (levels 1 and 2), size64.
// Returns false with a message when the header cannot hold the member (name
// too long for the level, size over 4 GiB below level 2, ...). The length of
// the result depends only on the names, the level and size64, never on
// sizes, CRC or time, so a placeholder can be rewritten in place.
bool buildHeader(const MemberHeader &h, std::vector<std::uint8_t> &out, std::string &error);

// MS-DOS time stamps (local time) to and from UNIX seconds.
std::int64_t dosTimeToUnix(std::uint32_t dos);
std::uint32_t unixToDosTime(std::int64_t t);

// Windows FILETIME (100 ns since 1601) to UNIX seconds.
std::int64_t fileTimeToUnix(std::uint64_t ft);

}  // namespace lzh
